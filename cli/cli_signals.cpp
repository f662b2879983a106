#include "cli/cli_signals.h"

#include <atomic>
#include <csignal>

namespace rl {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A handler can reach no object, only a variable of static storage: this is
// the one, written by the handler and read by the batch's threads (lock-free,
// so safe in a handler).
std::atomic<int> receivedSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void recordSignal(int signal) {
  int first = 0;
  if (receivedSignal.compare_exchange_strong(first, signal) || first != signal) return;
  // The same signal again (a second Ctrl+C): the user will not wait for the
  // checkpoints. Dying by it, as without a handler, tells the shell so; both
  // calls are safe in a handler, and the signal arrives once this returns.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

StopSignals::StopSignals() {
  receivedSignal = 0;
  struct sigaction action {};
  action.sa_handler = recordSignal;
  sigemptyset(&action.sa_mask);
  // Restart interrupted reads and writes: the stop is seen at a checkpoint.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) {
    sigaction(kSignals[i], nullptr, &previous_[i]);
    if (previous_[i].sa_handler == SIG_IGN) continue;
    installed_[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 3; ++i)
    if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
}

int StopSignals::received() const { return receivedSignal.load(); }

}  // namespace rl
