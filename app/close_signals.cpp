/*
 * Passes signals to the event loop through a socket pair that is made before the handlers are
 * installed, so noteSignal has a descriptor from the first signal on.
 */
#include "app/close_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>

namespace rl {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The socket pair: the handler writes into [0], the event loop reads [1].
int channel[2] = {-1, -1};

extern "C" void noteSignal(int) {
  // The handler can interrupt code that is about to read errno.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(channel[0], &byte, 1);
  errno = saved;
}

}  // namespace

CloseOnSignals::CloseOnSignals() {
  // Without a pair the default actions stay and closeOnSignal does nothing.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, channel) != 0) return;
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

CloseOnSignals::~CloseOnSignals() {
  // Handlers go first, so that none writes to a closed descriptor.
  for (const int signal : kSignals) std::signal(signal, SIG_DFL);
  delete notifier_;
  for (int& fd : channel) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void CloseOnSignals::closeOnSignal(QWidget& window) {
  if (channel[1] < 0) return;
  notifier_ = new QSocketNotifier(channel[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, &window, [&window] {
    char bytes[16];
    // Empties the socket, so that several signals in a row cause one close.
    while (::read(channel[1], bytes, sizeof bytes) > 0) {
    }
    window.close();
  });
}

}  // namespace rl
