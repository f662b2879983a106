#include "trace/centerline_trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "tests/ink/memory_rows.h"
#include "tests/trace/trace_fixtures.h"

namespace rl::testing {
namespace {

constexpr double kPi = std::numbers::pi;

double tau(double width) { return std::max(1.0, width / 4.0); }
double gap(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
// remainder brings the difference into -pi to pi, so angles either side of a full turn count as
// near: 0.1 and 2 pi - 0.1 are 0.2 apart.
double angleGap(double a, double b) { return std::abs(std::remainder(a - b, 2.0 * kPi)); }
Vec2 along(Vec2 c, double angle, double r) { return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)}; }

// Whether a LINE runs between a and b (either way), its ends within `slack`.
bool joins(const LineEntity& line, Vec2 a, Vec2 b, double slack) {
  return (gap(line.start, a) <= slack && gap(line.end, b) <= slack) ||
         (gap(line.start, b) <= slack && gap(line.end, a) <= slack);
}

struct LineCase {
  double width;
  double degrees;
};

class StraightStroke : public ::testing::TestWithParam<LineCase> {};

TEST_P(StraightStroke, IsOneLineBetweenItsTrueEnds) {
  const auto [width, degrees] = GetParam();
  // Both ends lie 60 px from the centre, so each case is 120 px long: at 0 degrees from (40, 100)
  // to (160, 100).
  const Vec2 a = along({100, 100}, degrees * kPi / 180.0, -60),
             b = along({100, 100}, degrees * kPi / 180.0, 60);
  const auto entities = traceDrawing(200, 200, {{Segment{a, b}, width}});
  ASSERT_EQ(entities.size(), 1u) << describe(entities);
  const auto lines = only<LineEntity>(entities);
  ASSERT_EQ(lines.size(), 1u) << describe(entities);
  EXPECT_TRUE(joins(lines[0], a, b, tau(width) + 0.5)) << describe(entities);
  EXPECT_NEAR(lines[0].width, width, 1.01);
}

// Slopes of 1 to 3 degrees off an axis make long pixel steps: at 2 degrees the stroke shifts only
// 4 px sideways over its 120 px, and it must not break at the steps.
INSTANTIATE_TEST_SUITE_P(WidthsAndAngles, StraightStroke,
                         ::testing::ValuesIn(std::vector<LineCase>{{1, 0},
                                                                   {1, 90},
                                                                   {1, 45},
                                                                   {1, 2},
                                                                   {1, 178},
                                                                   {2, 0},
                                                                   {2, 45},
                                                                   {2, 1},
                                                                   {3, 30},
                                                                   {3, 93},
                                                                   {5, 0},
                                                                   {5, 45},
                                                                   {5, 3},
                                                                   {8, 0},
                                                                   {8, 90},
                                                                   {8, 45},
                                                                   {8, 2}}));

// Bars of whole pixels: the centre line runs from where the ink ends less
// half the width, at either end alike.
struct BarCase {
  const char* name;
  int width, height;  // the sheet
  int left, top;      // the bar's first column and row
  int columns, rows;  // its size
  Vec2 start, end;    // its true ends
};

TEST(StraightStroke, EndsLieHalfAWidthInsideTheInkAtBothEnds) {
  const BarCase cases[] = {
      {"1 x 10 column", 1, 10, 0, 0, 1, 10, {0, 0}, {0, 9}},
      {"1-px row of 200000", 200000, 1, 0, 0, 200000, 1, {0, 0}, {199999, 0}},
      {"10-px bar over columns 50-249", 300, 40, 50, 10, 200, 10, {54.5, 14.5}, {244.5, 14.5}},
      {"3-px bar", 120, 20, 10, 5, 80, 3, {11, 6}, {88, 6}},
      {"4-px upright bar", 20, 140, 6, 20, 4, 100, {7.5, 21.5}, {7.5, 117.5}},
      {"2-px bar at the sheet's edge", 60, 2, 0, 0, 60, 2, {0.5, 0.5}, {58.5, 0.5}},
  };
  for (const BarCase& c : cases) {
    std::vector<std::string> picture(static_cast<std::size_t>(c.height), std::string(c.width, '.'));
    for (int y = c.top; y < c.top + c.rows; ++y) picture[y].replace(c.left, c.columns, c.columns, '#');
    const auto entities = tracePicture(picture);
    const auto lines = only<LineEntity>(entities);
    ASSERT_EQ(lines.size(), 1u) << c.name << '\n' << describe(entities);
    EXPECT_TRUE(joins(lines[0], c.start, c.end, 0.1)) << c.name << '\n' << describe(entities);
  }
}

TEST(StraightStroke, LongLineKeepsItsDirection) {
  const double angle = 1.7 * kPi / 180.0;
  const Vec2 a{20, 20}, b = along(a, angle, 400);
  const auto lines = only<LineEntity>(traceDrawing(440, 40, {{Segment{a, b}, 3}}));
  ASSERT_EQ(lines.size(), 1u);
  const double found = std::atan2(lines[0].end.y - lines[0].start.y, lines[0].end.x - lines[0].start.x);
  // The line may run either way, so its direction is held against the angle and its opposite. 0.2
  // degrees over 400 px is a drift of 1.4 px.
  EXPECT_LT(std::min(angleGap(found, angle), angleGap(found, angle + kPi)), 0.2 * kPi / 180.0);
}

struct RoundCase {
  double width;
  double radius;
};

class CircleStroke : public ::testing::TestWithParam<RoundCase> {};

TEST_P(CircleStroke, IsOneCircle) {
  const auto [width, radius] = GetParam();
  const Vec2 centre{60.3, 59.6};
  const auto entities = traceDrawing(120, 120, {{Circle{centre, radius}, width}});
  const auto circles = only<CircleEntity>(entities);
  ASSERT_EQ(entities.size(), 1u) << describe(entities);
  ASSERT_EQ(circles.size(), 1u) << describe(entities);
  EXPECT_LE(gap(circles[0].centre, centre), 0.5 + width / 4.0);
  EXPECT_NEAR(circles[0].radius, radius, 0.5 + width / 4.0);
}

INSTANTIATE_TEST_SUITE_P(WidthsAndRadii, CircleStroke,
                         ::testing::ValuesIn(std::vector<RoundCase>{
                             {1, 8}, {1, 40}, {2, 8}, {2, 15}, {3, 15}, {5, 8}, {5, 40}, {8, 15}, {8, 40}}));

struct ArcCase {
  double width;
  double sweepDegrees;
};

class ArcStroke : public ::testing::TestWithParam<ArcCase> {};

// The sweep turns as entities.h says: positive from +x towards +y.
TEST_P(ArcStroke, IsOneArcTurningTheSameWay) {
  const auto [width, sweepDegrees] = GetParam();
  const Vec2 centre{100, 100};
  const double radius = 60, start = 0.5, sweep = sweepDegrees * kPi / 180.0;
  const auto entities = traceDrawing(200, 200, {{Arc{centre, radius, start, sweep}, width}});
  const auto arcs = only<ArcEntity>(entities);
  ASSERT_EQ(entities.size(), 1u) << describe(entities);
  ASSERT_EQ(arcs.size(), 1u) << describe(entities);
  const ArcEntity& arc = arcs[0];
  EXPECT_LE(gap(arc.centre, centre), 0.5 + width / 4.0);
  EXPECT_NEAR(arc.radius, radius, 0.5 + width / 4.0);
  // How far an end may be off, in radians: 2 degrees, plus half a width and 1 px as seen from the
  // centre. At width 8 that is 0.035 + 5 / 60 = 0.118, or 6.8 degrees.
  const double ends = 2.0 * kPi / 180.0 + (width / 2.0 + 1.0) / radius;
  // Traced either way round: the same ends.
  const bool forward = arc.sweep * sweep > 0;
  // A trace run backwards starts at the true end: for the 90 degree arc that is 2.07 with a sweep
  // of -1.57, and their sum gives back the true start, 0.5.
  const double from = forward ? arc.startAngle : arc.startAngle + arc.sweep;
  EXPECT_LE(angleGap(from, start), ends) << describe(entities);
  EXPECT_LE(std::abs(std::abs(arc.sweep) - std::abs(sweep)), 2 * ends) << describe(entities);
}

// A sweep of 330 degrees leaves an opening of 31 px along the centre curve. At width 8 the round
// ends take 4 px from each side of it, and the arc must still not close into a circle.
INSTANTIATE_TEST_SUITE_P(WidthsAndSweeps, ArcStroke,
                         ::testing::ValuesIn(std::vector<ArcCase>{
                             {1, 90}, {1, -200}, {3, 60}, {3, 330}, {5, -90}, {8, 200}, {8, -330}}));

// The crossing divides the ink into four arms. Opposite arms must come out as one line, and the
// count of two entities shows that no stub is left over.
TEST(Junctions, CrossingLeavesTwoWholeLines) {
  for (const double width : {1.0, 3.0, 5.0, 8.0}) {
    const Vec2 a{20, 100}, b{180, 100}, c{100, 20}, d{100, 180};
    const auto entities = traceDrawing(200, 200, {{Segment{a, b}, width}, {Segment{c, d}, width}});
    const auto lines = only<LineEntity>(entities);
    ASSERT_EQ(entities.size(), 2u) << "width " << width << '\n' << describe(entities);
    ASSERT_EQ(lines.size(), 2u) << describe(entities);
    const double slack = tau(width) + 0.5;
    // The check does not rely on the order of the entities, so both pairings are tried.
    EXPECT_TRUE((joins(lines[0], a, b, slack) && joins(lines[1], c, d, slack)) ||
                (joins(lines[1], a, b, slack) && joins(lines[0], c, d, slack)))
        << describe(entities);
  }
}

TEST(Junctions, SlantedCrossingLeavesTwoWholeLines) {
  const Vec2 a{20, 60}, b{180, 140}, c{40, 180}, d{160, 20};
  const auto lines = only<LineEntity>(traceDrawing(200, 200, {{Segment{a, b}, 3}, {Segment{c, d}, 3}}));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE((joins(lines[0], a, b, 1.5) && joins(lines[1], c, d, 1.5)) ||
              (joins(lines[1], a, b, 1.5) && joins(lines[0], c, d, 1.5)));
}

// The bar stays whole; the stem ends on the bar's centre line.
TEST(Junctions, TeeLeavesTheBarWholeAndTheStemOnIt) {
  for (const double width : {1.0, 3.0, 5.0, 8.0}) {
    const Vec2 a{20, 50}, b{180, 50}, foot{100, 170}, top{100, 50};
    const auto entities = traceDrawing(200, 200, {{Segment{a, b}, width}, {Segment{top, foot}, width}});
    const auto lines = only<LineEntity>(entities);
    ASSERT_EQ(entities.size(), 2u) << "width " << width << '\n' << describe(entities);
    ASSERT_EQ(lines.size(), 2u);
    // The stem is drawn from the bar's centre line, y = 50. At width 8 the slack is 2.5, so a stem
    // that stopped at the bar's edge, y = 54, would fail.
    const double slack = tau(width) + 0.5;
    EXPECT_TRUE((joins(lines[0], a, b, slack) && joins(lines[1], top, foot, slack)) ||
                (joins(lines[1], a, b, slack) && joins(lines[0], top, foot, slack)))
        << "width " << width << '\n'
        << describe(entities);
  }
}

TEST(Chains, CornerIsOnePolylineThroughIt) {
  for (const double degrees : {30.0, 90.0, 150.0})
    for (const double width : {1.0, 3.0, 5.0}) {
      // degrees is the angle between the two arms: one runs from the corner towards +x, the other
      // is turned from it towards smaller y. At 90 degrees b is (110, 30).
      const Vec2 corner{110, 120}, a{200, 120}, b = along(corner, -degrees * kPi / 180.0, 90);
      const auto entities = traceDrawing(240, 240, {{Chain{{a, corner, b}}, width}});
      const auto polylines = only<PolylineEntity>(entities);
      ASSERT_EQ(entities.size(), 1u) << describe(entities);
      ASSERT_EQ(polylines.size(), 1u) << describe(entities);
      const auto& v = polylines[0].vertices;
      ASSERT_EQ(v.size(), 3u) << describe(entities);
      EXPECT_FALSE(polylines[0].closed);
      // The middle vertex is the corner whichever way the polyline runs. It gets more room than an
      // end: 3.5 px against 1.75 px at width 5.
      EXPECT_LE(gap(v[1].at, corner), 2.0 * tau(width) + 1.0) << degrees << "° " << describe(entities);
      EXPECT_LE(std::min(gap(v[0].at, a), gap(v[0].at, b)), tau(width) + 0.5) << describe(entities);
    }
}

// The closed flag stands for the last side, so four vertices are expected: the first corner is not
// repeated, and no extra vertex is left along a side.
TEST(Chains, ClosedOutlineIsAClosedPolyline) {
  const std::vector<Vec2> box{{30, 30}, {170, 30}, {170, 110}, {30, 110}};
  const auto entities = traceDrawing(200, 140, {{Chain{box, true}, 3}});
  const auto polylines = only<PolylineEntity>(entities);
  ASSERT_EQ(polylines.size(), 1u) << describe(entities);
  EXPECT_TRUE(polylines[0].closed);
  ASSERT_EQ(polylines[0].vertices.size(), 4u) << describe(entities);
  for (const PolylineVertex& v : polylines[0].vertices) {
    const double nearest =
        std::min({gap(v.at, box[0]), gap(v.at, box[1]), gap(v.at, box[2]), gap(v.at, box[3])});
    EXPECT_LE(nearest, 2.0) << describe(entities);
  }
}

TEST(Chains, DashesAreOneLineEach) {
  std::vector<Primitive> dashes;
  // The first dash ends at (38, 52) and the second starts at (50, 40), 17 px away; less the round
  // ends, 14 px of white. Dashes in a row must not be joined across it.
  for (int k = 0; k < 6; ++k) dashes.push_back({Segment{{20.0 + 30 * k, 40}, {38.0 + 30 * k, 52}}, 3});
  const auto entities = traceDrawing(220, 80, dashes);
  EXPECT_EQ(only<LineEntity>(entities).size(), 6u) << describe(entities);
  EXPECT_EQ(entities.size(), 6u);
}

TEST(Areas, FilledTriangleIsItsOutline) {
  const std::vector<Vec2> corners{{40, 30}, {170, 40}, {90, 150}};
  const auto entities = traceDrawing(200, 180, {{FilledPolygon{corners}, 0}});
  const auto polylines = only<PolylineEntity>(entities);
  ASSERT_EQ(entities.size(), 1u) << describe(entities);
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_TRUE(polylines[0].closed);
  // Width 0 tells the outline of an area from the centre line of a stroke.
  EXPECT_EQ(polylines[0].width, 0.0);
  // Smoothing the pixel staircase may cut a sharp corner with one more vertex.
  EXPECT_LE(polylines[0].vertices.size(), 4u) << describe(entities);
  for (const Vec2 corner : corners) {
    double nearest = 1e9;
    for (const PolylineVertex& v : polylines[0].vertices) nearest = std::min(nearest, gap(v.at, corner));
    EXPECT_LE(nearest, 2.0) << describe(entities);
  }
}

TEST(Areas, StrokeLeavingAFillStaysALine) {
  const std::vector<Vec2> square{{30, 30}, {80, 30}, {80, 80}, {30, 80}};
  // The segment starts on the right side of the square, so the two are one connected piece of ink,
  // which must come apart into one outline and one line.
  const auto entities =
      traceDrawing(220, 110, {{FilledPolygon{square}, 0}, {Segment{{80, 55}, {200, 55}}, 3}});
  ASSERT_EQ(only<PolylineEntity>(entities).size(), 1u) << describe(entities);
  const auto lines = only<LineEntity>(entities);
  ASSERT_EQ(lines.size(), 1u) << describe(entities);
  // Taking the larger and the smaller x makes the check hold whichever way the line runs: 200 is
  // the free end, 80 the one at the fill.
  EXPECT_NEAR(std::max(lines[0].start.x, lines[0].end.x), 200, 1.5);
  EXPECT_NEAR(std::min(lines[0].start.x, lines[0].end.x), 80, 2.0);
}

TEST(Dots, RoundSpotIsOnePointAtItsCentre) {
  for (const double width : {3.0, 6.0, 9.0}) {
    const auto entities = traceDrawing(40, 40, {{Dot{{20.3, 19.6}}, width}});
    const auto points = only<PointEntity>(entities);
    ASSERT_EQ(entities.size(), 1u) << describe(entities);
    ASSERT_EQ(points.size(), 1u) << describe(entities);
    // The pixels only approximate the centre: at width 3 the dot inks seven of them, whose mean is
    // (20, 19.7), about 0.3 px from the true centre.
    EXPECT_LE(gap(points[0].at, {20.3, 19.6}), 0.5);
    EXPECT_NEAR(points[0].width, width, 1.0);
  }
}

// Specks of one pixel, the most numerous bits of a scan's noise, give
// nothing; the stroke beside them stays one LINE.
TEST(Dots, SpecksBesideTheStrokesGiveNothing) {
  const auto entities = tracePicture({
      "#.............................",
      "..............................",
      "....######################....",
      "....######################....",
      "....######################....",
      "..............................",
      "..........#..................#",
  });
  const auto lines = only<LineEntity>(entities);
  ASSERT_EQ(entities.size(), 1u) << describe(entities);
  ASSERT_EQ(lines.size(), 1u) << describe(entities);
  EXPECT_NEAR(lines[0].width, 3.0, 0.5);
  // 22 px of ink less half the width at either end.
  EXPECT_NEAR(std::abs(lines[0].end.x - lines[0].start.x), 19.0, 0.75);
}

// Ragged edges leave short skeleton branches; they must not survive.
TEST(Noise, BumpOnAnEdgeLeavesNoSpur) {
  const auto entities = tracePicture({
      "..............................",
      "...............##.............",
      "..#########################...",
      "..#########################...",
      "..#########################...",
      "........#.....................",
      "..............................",
  });
  const auto lines = only<LineEntity>(entities);
  ASSERT_EQ(entities.size(), 1u) << describe(entities);
  ASSERT_EQ(lines.size(), 1u) << describe(entities);
  // The body fills rows 2 to 4, so the line belongs on row 3; the bumps on rows 1 and 5 must not
  // pull it aside.
  EXPECT_NEAR(lines[0].start.y, 3.0, 0.5);
  // Read as a stroke with round caps: its ends lie half a width inside the ink.
  EXPECT_NEAR(std::abs(lines[0].end.x - lines[0].start.x), 22.0, 1.0);
}

TEST(EdgeCases, EmptySheetsGiveNothing) {
  EXPECT_TRUE(tracePicture({}).empty());
  EXPECT_TRUE(tracePicture({"", ""}).empty());
  EXPECT_TRUE(tracePicture({".....", ".....", "....."}).empty());
}

TEST(EdgeCases, SinglePixelIsNoise) {
  EXPECT_TRUE(tracePicture({".....", "..#..", "....."}).empty());
  EXPECT_TRUE(tracePicture({"#"}).empty());
}

TEST(EdgeCases, AllInkIsOneClosedOutline) {
  const auto entities = tracePicture(std::vector<std::string>(40, std::string(60, '#')));
  const auto polylines = only<PolylineEntity>(entities);
  ASSERT_EQ(entities.size(), 1u) << describe(entities);
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_TRUE(polylines[0].closed);
  for (const PolylineVertex& v : polylines[0].vertices) {
    // The edge of the sheet lies half a pixel outside the outer pixel centres: at x = -0.5 and
    // 59.5, y = -0.5 and 39.5 for 60 by 40 pixels. A vertex passes when it is within 0.5 px of one
    // of these four lines.
    EXPECT_TRUE(std::abs(v.at.x + 0.5) <= 0.5 || std::abs(v.at.x - 59.5) <= 0.5 ||
                std::abs(v.at.y + 0.5) <= 0.5 || std::abs(v.at.y - 39.5) <= 0.5)
        << describe(entities);
  }
}

TEST(EdgeCases, OnePixelWideSheetsAreOneLine) {
  const auto across = only<LineEntity>(tracePicture({std::string(30, '#')}));
  ASSERT_EQ(across.size(), 1u);
  EXPECT_TRUE(joins(across[0], {0, 0}, {29, 0}, 0.6));
  const auto down = only<LineEntity>(tracePicture(std::vector<std::string>(30, "#")));
  ASSERT_EQ(down.size(), 1u);
  EXPECT_TRUE(joins(down[0], {0, 0}, {0, 29}, 0.6));
}

// Refuses the checkpoint the given number of calls into a stage, counting
// what reaches the sink after that.
class StoppingProgress : public TraceProgress {
 public:
  StoppingProgress(TraceStage stage, int calls) : stage_(stage), calls_(calls) {}
  bool checkpoint(TraceStage stage, std::int64_t, std::int64_t) override {
    // Only checkpoints of the chosen stage use up calls_: with 0 the first of them is refused,
    // with 2 the third. After a refusal every later checkpoint is refused too, whatever its stage.
    if (stage != stage_ || calls_-- > 0) return !stopped;
    stopped = true;
    return false;
  }
  bool stopped = false;

 private:
  TraceStage stage_;
  int calls_;
};

// Reads the stop flag through a reference, so it sees the flag change during the trace; the
// progress must outlive the sink.
class WatchingSink : public DrawingSink {
 public:
  explicit WatchingSink(const StoppingProgress& progress) : progress_(progress) {}
  void add(const Entity&) override {
    ++added;
    if (progress_.stopped) ++afterStop;
  }
  int added = 0;
  int afterStop = 0;

 private:
  const StoppingProgress& progress_;
};

TEST(Stopping, RefusedCheckpointEndsTheTraceUnfinished) {
  const BitSheet sheet =
      renderSheet(200, 200, {{Segment{{10, 10}, {190, 190}}, 3}, {Circle{{100, 60}, 30}, 2}});
  const struct {
    TraceStage stage;
    int calls;
  } cases[] = {
      {TraceStage::Reading, 0}, {TraceStage::Reading, 2}, {TraceStage::Tracing, 0}, {TraceStage::Writing, 0}};
  for (const auto& c : cases) {
    StoppingProgress progress(c.stage, c.calls);
    WatchingSink sink(progress);
    // Rows are used up as they are read, so each case needs a fresh source.
    const auto rows = sheetRows(sheet);
    const TraceResult result = traceCenterlines(*rows, sink, progress);
    EXPECT_FALSE(result.finished) << static_cast<int>(c.stage) << ' ' << c.calls;
    EXPECT_EQ(sink.afterStop, 0);
    EXPECT_EQ(result.entities, sink.added);
    // Even a refusal at the first Writing checkpoint comes before any entity is added, so none of
    // these cases leaves part of a drawing in the sink.
    EXPECT_EQ(sink.added, 0);
  }
}

TEST(Progress, ReadingReportsEveryFiftyRowsAndEveryStageIsSeen) {
  PictureRows rows(std::vector<std::string>(120, std::string(10, '.')));
  CollectingSink sink;
  PassingProgress progress;
  const TraceResult result = traceCenterlines(rows, sink, progress);
  EXPECT_TRUE(result.finished);
  // Only multiples of 50 are reported; the end at 120 gets no report of its own. The sheet is
  // blank, yet tracing and writing must still report at least once.
  EXPECT_EQ(progress.readingRows, (std::vector<std::int64_t>{0, 50, 100}));
  EXPECT_GE(progress.tracing, 1);
  EXPECT_GE(progress.writing, 1);
}

class FailingRows : public InkRows {
 public:
  FailingRows() {
    // The size promises rows, so that the tracer has something to ask for; the first request then
    // throws.
    width_ = 10;
    height_ = 10;
  }
  const InkWord* next() override { throw std::runtime_error("truncated"); }
};

class FailingSink : public DrawingSink {
 public:
  void add(const Entity&) override { throw std::runtime_error("disk full"); }
};

TEST(Errors, RowAndSinkFailuresPassThrough) {
  FailingRows rows;
  CollectingSink collecting;
  PassingProgress progress;
  EXPECT_THROW(traceCenterlines(rows, collecting, progress), std::runtime_error);
  PictureRows one({"##########"});
  FailingSink failing;
  EXPECT_THROW(traceCenterlines(one, failing, progress), std::runtime_error);
}

}  // namespace
}  // namespace rl::testing
