// The read-ahead's reader, kept waiting while the decoder works long before
// a row, asks the stop check on its own thread (where the window lets its
// events in) and stops; the decoder then learns of it through the same check.
#include "imaging/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace rl {
namespace {

using namespace std::chrono_literals;

// Stops once asked on the thread that made it: as the window does, which
// sees the stop button only there.
class ReaderThreadStop final : public StopCheck {
 public:
  bool stopRequested() const override {
    if (std::this_thread::get_id() == reader_) asked_ = true;
    return asked_;
  }
  bool asked() const { return asked_; }

 private:
  std::thread::id reader_ = std::this_thread::get_id();
  mutable std::atomic<bool> asked_{false};
};

// A decoder whose first row takes a long pass that checks for a stop, as an
// interlaced image does; it gives up waiting after a few seconds.
class LongFirstRow final : public RowSource {
 public:
  LongFirstRow() {
    info_.width = 8;
    info_.height = 4;
    info_.format = RowFormat::Indexed8;
  }
  void readRow(std::uint8_t* row) override {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 5s) {
      throwIfStopped(stop_);
      std::this_thread::sleep_for(1ms);
    }
    std::fill(row, row + 8, 0);
  }
};

TEST(ReadAhead, WaitingReaderAsksTheStopCheckAndStops) {
  ReaderThreadStop stop;
  std::unique_ptr<RowSource> rows = readAhead(std::make_unique<LongFirstRow>(), &stop);
  std::uint8_t row[8];
  EXPECT_THROW(rows->readRow(row), Stopped);
  EXPECT_TRUE(stop.asked());
}

}  // namespace
}  // namespace rl
