// A stop asked at any checkpoint ends the trace there, on sheets where the
// work could run long: noise, a checkerboard, a long spiral, dense line work.
// The progress asks for every checkpoint the trace offers (interval zero),
// so that where it may stop is counted, not timed.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/ink/memory_rows.h"
#include "tests/trace/trace_fixtures.h"
#include "trace/trace_gate.h"

namespace rl::testing {
namespace {

// Asks at every checkpoint; refuses the refuseAt-th (counting from 1; 0 never).
class CountingProgress : public TraceProgress {
 public:
  explicit CountingProgress(std::int64_t refuseAt = 0) : refuseAt_(refuseAt) {}
  bool checkpoint(TraceStage stage, std::int64_t, std::int64_t) override {
    ++asks;
    if (stage == TraceStage::Tracing) ++tracingAsks;
    stopped = stopped || asks == refuseAt_;
    return !stopped;
  }
  std::chrono::milliseconds interval() const override { return std::chrono::milliseconds(0); }
  std::int64_t asks = 0;
  std::int64_t tracingAsks = 0;
  bool stopped = false;

 private:
  std::int64_t refuseAt_;
};

class StopWatchingSink : public DrawingSink {
 public:
  explicit StopWatchingSink(const CountingProgress& progress) : progress_(progress) {}
  void add(const Entity&) override {
    ++added;
    afterStop += progress_.stopped;
  }
  std::int64_t added = 0;
  std::int64_t afterStop = 0;

 private:
  const CountingProgress& progress_;
};

std::vector<std::string> noisePicture(int side) {
  std::mt19937 rng(11);
  std::vector<std::string> picture(side, std::string(side, '.'));
  for (std::string& row : picture)
    for (char& c : row)
      if (rng() & 1) c = '#';
  return picture;
}

std::vector<std::string> checkerboardPicture(int side) {
  std::vector<std::string> picture(side, std::string(side, '.'));
  for (int y = 0; y < side; ++y)
    for (int x = y & 1; x < side; x += 2) picture[y][x] = '#';
  return picture;
}

// A spiral of 3-px ink, turns 8 px apart, and dense line work beside it.
BitSheet spiralAndHatching() {
  std::vector<Vec2> spiral;
  for (double t = 0.5; t < 24 * 2 * std::numbers::pi; t += 0.05) {
    const double r = 8.0 * t / (2 * std::numbers::pi);
    spiral.push_back({200 + r * std::cos(t), 200 + r * std::sin(t)});
  }
  std::vector<Primitive> drawing{{Chain{spiral}, 3}};
  for (double k = 0; k < 180; k += 5) {
    drawing.push_back({Segment{{400, 10 + k}, {580, 10 + k}}, 1});
    drawing.push_back({Segment{{400 + k, 10}, {400 + k, 190}}, 1});
    drawing.push_back({Circle{{490, 300}, 10 + k / 2}, 2});
  }
  return renderSheet(600, 400, drawing);
}

TEST(Stopping, EveryCheckpointOfALongTraceStopsItThere) {
  const BitSheet drawing = spiralAndHatching();
  const struct {
    const char* name;
    std::function<std::unique_ptr<InkRows>()> rows;
    std::int32_t height;
  } cases[] = {
      {"50 % noise", [] { return std::make_unique<PictureRows>(noisePicture(256)); }, 256},
      {"checkerboard", [] { return std::make_unique<PictureRows>(checkerboardPicture(256)); }, 256},
      {"spiral and hatching", [&] { return sheetRows(drawing); }, 400},
  };
  // On one thread every row polls; on several the caller's rows do, and a
  // stop must still leave the other threads' work unhanded.
  for (const int threads : {1, 4})
    for (const auto& c : cases) {
      TraceParameters parameters;
      parameters.work.threads = threads;
      CountingProgress passing;
      StopWatchingSink all(passing);
      auto rows = c.rows();
      ASSERT_TRUE(traceCenterlines(*rows, all, passing, parameters).finished) << c.name;
      // Row by row in each of its passes at least: the reading's every 50
      // rows, the fills', the thinning's two passes and its corners', the
      // graph's three.
      if (threads == 1) EXPECT_GE(passing.tracingAsks, 7 * c.height) << c.name;
      constexpr int kStops = 16;
      for (int k = 1; k <= kStops; ++k) {
        const std::int64_t at = std::max<std::int64_t>(1, passing.asks * k / kStops);
        CountingProgress stopping(at);
        StopWatchingSink sink(stopping);
        rows = c.rows();
        const TraceResult result = traceCenterlines(*rows, sink, stopping, parameters);
        const std::string where = std::string(c.name) + " on " + std::to_string(threads) + " threads at " +
                                  std::to_string(at) + " of " + std::to_string(passing.asks);
        // Several threads may ask less often than on the passing run.
        if (threads == 1 || stopping.stopped) {
          EXPECT_FALSE(result.finished) << where;
          EXPECT_EQ(stopping.asks, at) << where << ": asked on after the stop";
        }
        EXPECT_EQ(sink.afterStop, 0) << where;
        EXPECT_EQ(result.entities, sink.added) << where;
      }
    }
}

// The clock is read once enough work was polled, so the progress is asked
// no more often than that even when its interval is long past.
TEST(Stopping, TheGateLooksAtTheClockOnceEnoughWorkWasPolled) {
  class Eager : public TraceProgress {
   public:
    bool checkpoint(TraceStage, std::int64_t, std::int64_t) override { return ++asks, true; }
    std::chrono::milliseconds interval() const override { return std::chrono::milliseconds(0); }
    int asks = 0;
  };
  class Steady : public Eager {
    std::chrono::milliseconds interval() const override { return std::chrono::milliseconds(1); }
  };
  const std::int64_t unit = centerline::TraceGate::kWorkPerClock;
  const struct {
    bool zeroInterval;
    std::int64_t polls, work;
    int asks;  // entering asks once
  } cases[] = {
      {false, unit - 1, 1, 1}, {false, unit, 1, 2},     {false, 1, unit, 2},
      {false, 1, unit / 2, 1}, {false, 2, unit / 2, 2}, {true, 10, 1, 11},  // zero: every poll asks
  };
  for (const auto& c : cases) {
    Eager eager;
    Steady steady;
    Eager& progress = c.zeroInterval ? eager : steady;
    centerline::TraceGate gate(progress);
    gate.enter(TraceStage::Tracing, 100);
    // Past the interval: the first look at the clock asks.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    for (std::int64_t k = 0; k < c.polls; ++k) gate.poll(k, c.work);
    EXPECT_EQ(progress.asks, c.asks) << c.polls << " polls of " << c.work << (c.zeroInterval ? ", zero" : "");
  }
}

}  // namespace
}  // namespace rl::testing
