// A stop asked at any checkpoint ends the trace there, on sheets where the
// work could run long: noise, a checkerboard, a long spiral, dense line work.
// The progress asks for every checkpoint the trace offers (interval zero),
// so that where it may stop is counted, not timed.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tests/ink/memory_rows.h"
#include "tests/trace/trace_fixtures.h"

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
  for (const auto& c : cases) {
    CountingProgress passing;
    StopWatchingSink all(passing);
    auto rows = c.rows();
    ASSERT_TRUE(traceCenterlines(*rows, all, passing).finished) << c.name;
    // Row by row in each of its passes at least: the reading's every 50
    // rows, the fills', the thinning's two passes and its corners', the
    // graph's three.
    EXPECT_GE(passing.tracingAsks, 7 * c.height) << c.name;
    constexpr int kStops = 16;
    for (int k = 1; k <= kStops; ++k) {
      const std::int64_t at = std::max<std::int64_t>(1, passing.asks * k / kStops);
      CountingProgress stopping(at);
      StopWatchingSink sink(stopping);
      rows = c.rows();
      const TraceResult result = traceCenterlines(*rows, sink, stopping);
      EXPECT_FALSE(result.finished) << c.name << " at " << at << " of " << passing.asks;
      EXPECT_EQ(stopping.asks, at) << c.name << ": asked on after the stop";
      EXPECT_EQ(sink.afterStop, 0) << c.name;
      EXPECT_EQ(result.entities, sink.added) << c.name;
    }
  }
}

}  // namespace
}  // namespace rl::testing
