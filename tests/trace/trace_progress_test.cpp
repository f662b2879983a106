// The trace's progress as one share of the whole: each step reports within
// its own part of its stage, so that the share never goes back, and the last
// checkpoint reports the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "tests/trace/trace_fixtures.h"

namespace rl::testing {
namespace {

// Asks at every checkpoint the trace offers and keeps what each reported.
class RecordingProgress : public TraceProgress {
 public:
  struct Ask {
    TraceStage stage;
    std::int64_t done;
    std::int64_t total;
  };
  bool checkpoint(TraceStage stage, std::int64_t done, std::int64_t total) override {
    asks.push_back({stage, done, total});
    return true;
  }
  std::chrono::milliseconds interval() const override { return std::chrono::milliseconds(0); }
  std::vector<Ask> asks;
};

std::string describe(const RecordingProgress::Ask& ask) {
  std::ostringstream out;
  out << "stage " << static_cast<int>(ask.stage) << ' ' << ask.done << " of " << ask.total;
  return out.str();
}

// Every step has work: a fill, texture, crossings and T joins, a circle, an
// arc, a broken line, a dashed line, dots and specks.
BitSheet everyFeature() {
  std::vector<Primitive> drawing{
      {FilledPolygon{{{50, 10}, {90, 50}, {50, 90}, {10, 50}}}, 0.0},
      {Segment{{100, 40}, {380, 40}}, 2.0},
      {Segment{{240, 10}, {240, 120}}, 2.0},
      {Segment{{100, 100}, {380, 100}}, 3.0},
      {Circle{{160, 200}, 40.0}, 2.0},
      {Arc{{300, 200}, 50.0, 0.5, 2.0}, 2.0},
      {Segment{{100, 300}, {200, 300}}, 2.0},
      {Segment{{203, 300}, {300, 300}}, 2.0},
      {Dot{{350, 300}}, 5.0},
  };
  for (int k = 0; k < 8; ++k) drawing.push_back({Segment{{100.0 + 20 * k, 340}, {110.0 + 20 * k, 340}}, 2.0});
  BitSheet sheet = renderSheet(400, 520, drawing);
  std::mt19937 rng(5);
  for (int y = 400; y < 500; ++y)
    for (int x = 20; x < 120; ++x)
      if (rng() & 1) sheet.set(x, y);
  for (int k = 0; k < 40; ++k)
    sheet.set(static_cast<int>(150 + rng() % 240), static_cast<int>(400 + rng() % 110));
  return sheet;
}

TEST(TraceProgress, OneShareThatNeverGoesBackAndReachesTheEnd) {
  const BitSheet sheet = everyFeature();
  const auto rows = sheetRows(sheet);
  CollectingSink sink;
  RecordingProgress progress;
  ASSERT_TRUE(traceCenterlines(*rows, sink, progress).finished);
  ASSERT_FALSE(progress.asks.empty());
  // The drawing holds what each step works on.
  EXPECT_FALSE(only<PolylineEntity>(sink.entities).empty());
  EXPECT_FALSE(only<CircleEntity>(sink.entities).empty());
  EXPECT_FALSE(only<PointEntity>(sink.entities).empty());
  int stages[3] = {0, 0, 0};
  double before = 0.0;
  for (std::size_t i = 0; i < progress.asks.size(); ++i) {
    const RecordingProgress::Ask& ask = progress.asks[i];
    ++stages[static_cast<int>(ask.stage)];
    EXPECT_GE(ask.done, 0) << describe(ask);
    EXPECT_LE(ask.done, ask.total) << describe(ask);
    const double share = traceFraction(ask.stage, ask.done, ask.total);
    ASSERT_GE(share, before) << "went back at ask " << i << ": " << describe(ask) << " after "
                             << describe(progress.asks[i - 1]);
    before = share;
  }
  for (const int asked : stages) EXPECT_GT(asked, 1);
  const RecordingProgress::Ask& last = progress.asks.back();
  EXPECT_EQ(last.stage, TraceStage::Writing);
  EXPECT_EQ(last.done, last.total);
  EXPECT_DOUBLE_EQ(before, 1.0);
}

}  // namespace
}  // namespace rl::testing
