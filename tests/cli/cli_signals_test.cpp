// Stop signals: recorded instead of ending the process, the first one kept,
// the previous handlers back once the batch is over, ignored ones left so.
#include "cli/cli_signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace rl {
namespace {

std::atomic<int> previousHandlerCalls{0};
void previousHandler(int) { ++previousHandlerCalls; }

TEST(CliSignals, RecordedWhileInstalledThenRestored) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction before {};
    before.sa_handler = previousHandler;
    sigemptyset(&before.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(sigaction(signal, &before, &saved), 0);
    previousHandlerCalls = 0;
    {
      const StopSignals stops;
      EXPECT_EQ(stops.received(), 0);
      std::raise(signal);  // would end the test program without the handler
      EXPECT_EQ(stops.received(), signal);
      std::raise(signal == SIGINT ? SIGTERM : SIGINT);
      EXPECT_EQ(stops.received(), signal) << "the first signal is the one reported";
      EXPECT_EQ(previousHandlerCalls, 0);
    }
    std::raise(signal);
    EXPECT_EQ(previousHandlerCalls, 1) << "restored after the batch";
    {
      const StopSignals again;
      EXPECT_EQ(again.received(), 0) << "a new batch starts without a stop";
    }
    sigaction(signal, &saved, nullptr);
  }
}

TEST(CliSignals, TheSameSignalTwiceEndsTheProgramAtOnce) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          const StopSignals stops;
          std::raise(signal);  // recorded: the batch stops at its checkpoints
          std::raise(signal);  // the user insists
          std::_Exit(stops.received() == signal ? 0 : 1);
        },
        ::testing::KilledBySignal(signal), "")
        << signal;
  }
}

TEST(CliSignals, AnIgnoredSignalStaysIgnored) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction saved {};
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &saved), 0);  // as nohup leaves it
  {
    const StopSignals stops;
    std::raise(SIGHUP);
    EXPECT_EQ(stops.received(), 0);
  }
  struct sigaction after {};
  sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  sigaction(SIGHUP, &saved, nullptr);
}

}  // namespace
}  // namespace rl
