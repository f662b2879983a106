// The read-ahead hands on every row whole and in order, and a decoder's
// failure at the row where it happened, whatever the ring's size and blocks.
// Its reader, kept waiting while the decoder works long before a row, asks
// the stop check on its own thread (where the window lets its events in) and
// stops; the decoder then learns of it through the same check.
#include "imaging/read_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

// Row n holds bytes n · 7 + i (mod 256); row failAt (if any) cannot be decoded.
class NumberedRows final : public RowSource {
 public:
  NumberedRows(std::int32_t width, std::int32_t height, std::int32_t failAt) : failAt_(failAt) {
    info_.width = width;
    info_.height = height;
    info_.format = RowFormat::Indexed8;
  }
  void readRow(std::uint8_t* row) override {
    if (next_ == failAt_) throw ImageError(ImageFault::Truncated, next_);
    for (std::int32_t i = 0; i < info_.width; ++i) row[i] = static_cast<std::uint8_t>(next_ * 7 + i);
    ++next_;
  }

 private:
  std::int32_t failAt_;
  std::int32_t next_ = 0;
};

TEST(ReadAhead, HandsOnEveryRowAndTheFailureAtItsRow) {
  struct Case {
    std::int32_t width;  // rows of one byte a pixel: the ring holds readAheadRows(width)
    std::int32_t height;
    std::int32_t failAt;  // -1: none
  };
  constexpr std::int32_t kFour = 2 << 20;  // four rows to the ring, a block of one
  constexpr std::int32_t kTwo = 5 << 20;   // the fewest: two
  const std::int32_t ring = readAheadRows(1);
  const Case cases[] = {
      {1, 1, -1},      {1, ring / 4 - 1, -1},   {1, 3 * ring + 17, -1},
      {1, 1000, 0},    {1, 1000, ring / 4 - 1}, {1, 1000, ring / 4},
      {1, 1000, ring}, {1, 1000, ring + 1},     {1, 1000, 999},
      {kFour, 11, -1}, {kFour, 11, 5},          {kTwo, 7, -1},
      {kTwo, 7, 2},
  };
  ASSERT_EQ(readAheadRows(kFour), 4);
  ASSERT_EQ(readAheadRows(kTwo), 2);
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width) + ", height " + std::to_string(c.height) +
                 ", failing at " + std::to_string(c.failAt));
    std::unique_ptr<RowSource> rows = readAhead(std::make_unique<NumberedRows>(c.width, c.height, c.failAt));
    std::vector<std::uint8_t> row(static_cast<std::size_t>(c.width));
    const std::int32_t whole = c.failAt < 0 ? c.height : c.failAt;
    for (std::int32_t n = 0; n < whole; ++n) {
      rows->readRow(row.data());
      for (std::int32_t i : {0, c.width / 2, c.width - 1}) {
        ASSERT_EQ(row[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(n * 7 + i)) << "row " << n;
      }
    }
    if (c.failAt < 0) continue;
    try {
      rows->readRow(row.data());
      ADD_FAILURE() << "no failure";
    } catch (const ImageError& e) {
      EXPECT_EQ(e.row(), c.failAt);
    }
  }
}

TEST(ReadAhead, WaitingReaderAsksTheStopCheckAndStops) {
  ReaderThreadStop stop;
  std::unique_ptr<RowSource> rows = readAhead(std::make_unique<LongFirstRow>(), &stop);
  std::uint8_t row[8];
  EXPECT_THROW(rows->readRow(row), Stopped);
  EXPECT_TRUE(stop.asked());
}

}  // namespace
}  // namespace rl
