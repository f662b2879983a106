// The pattern of a row of dashes: which line type, the pattern measured,
// and the rows that repeat none.
#include "layers/dash_runs.h"

#include <gtest/gtest.h>

#include <optional>

namespace rl::layers {
namespace {

// Pieces from {start, length} along the path, of width 3.
std::vector<PathPiece> Row(const std::vector<std::pair<double, double>>& pieces) {
  std::vector<PathPiece> row;
  for (const auto& [from, length] : pieces) row.push_back({from, from + length, 3.0});
  return row;
}

// A row repeating {dash, gap} items count times from 0 (a dash of 0 a dot).
std::vector<PathPiece> Repeated(const std::vector<double>& dashes, double gap, int count) {
  std::vector<std::pair<double, double>> pieces;
  double at = 0.0;
  for (int i = 0; i < count; ++i)
    for (const double dash : dashes) {
      pieces.push_back({at, dash});
      at += dash + gap;
    }
  return Row(pieces);
}

struct RunCase {
  const char* name;
  std::vector<PathPiece> row;
  std::optional<LineKind> kind;  // unset: no run
  std::vector<double> pattern;
  std::size_t first = 0, last = 0;
};

class DashRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(DashRuns, KindAndPattern) {
  const RunCase& c = GetParam();
  const std::vector<DashRun> runs = dashRuns(c.row);
  if (!c.kind) {
    EXPECT_TRUE(runs.empty()) << lineKindName(runs.front().kind);
    return;
  }
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].kind, *c.kind);
  EXPECT_EQ(runs[0].first, c.first);
  EXPECT_EQ(runs[0].last, c.last);
  ASSERT_EQ(runs[0].pattern.size(), c.pattern.size());
  for (std::size_t i = 0; i < c.pattern.size(); ++i) EXPECT_NEAR(runs[0].pattern[i], c.pattern[i], 1e-9) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DashRuns,
    ::testing::Values(
        RunCase{"Dashed", Repeated({10}, 5, 5), LineKind::Dashed, {10, -5}, 0, 4},
        RunCase{"Dots", Repeated({0}, 9, 6), LineKind::Dot, {0, -9}, 0, 5},
        RunCase{"DashDot", Repeated({30, 0}, 8, 4), LineKind::Center, {30, -8, 0, -8}, 0, 6},
        RunCase{"LongShort", Repeated({30, 8}, 6, 4), LineKind::Center, {30, -6, 8, -6}, 0, 6},
        RunCase{
            "LongShortShort", Repeated({30, 0, 0}, 7, 3), LineKind::Phantom, {30, -7, 0, -7, 0, -7}, 0, 6},
        // A dash-dot line begun with its dot: the pattern starts at the first dash.
        RunCase{"DotFirst",
                Row({{0, 0}, {8, 30}, {46, 0}, {54, 30}, {92, 0}, {100, 30}}),
                LineKind::Center,
                {30, -8, 0, -8},
                1,
                5},
        RunCase{"TwoDashes", Repeated({10}, 5, 2), std::nullopt, {}},
        RunCase{"UnevenLengths", Row({{0, 10}, {15, 3}, {23, 10}, {38, 18}}), std::nullopt, {}},
        RunCase{"UnevenGaps", Row({{0, 10}, {14, 10}, {33, 10}, {44, 10}}), std::nullopt, {}},
        // Pens' ends touch across a gap narrower than the pen: one stroke, no dashes.
        RunCase{"NoPaperBetween", Repeated({10}, 2, 5), std::nullopt, {}},
        RunCase{
            "ShortsUneven", Row({{0, 30}, {38, 0}, {46, 30}, {84, 0}, {92, 0}, {100, 30}}), std::nullopt, {}},
        RunCase{"TwoLongsOneShort", Row({{0, 20}, {28, 10}, {48, 30}}), std::nullopt, {}},
        // Two dashes traced as one: the parts either side are runs.
        RunCase{"TwoTracedAsOne",
                Row({{0, 10}, {15, 10}, {30, 10}, {45, 25}, {75, 10}}),
                LineKind::Dashed,
                {10, -5},
                0,
                2}),
    [](const auto& info) { return std::string(info.param.name); });

// A dash missing from a long row: the parts either side are runs of their own.
TEST(DashRuns, AMissingDashSplitsTheRow) {
  std::vector<PathPiece> row = Repeated({10}, 5, 10);
  row.erase(row.begin() + 4);
  const std::vector<DashRun> runs = dashRuns(row);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].first, 0u);
  EXPECT_EQ(runs[0].last, 3u);
  EXPECT_EQ(runs[1].first, 4u);
  EXPECT_EQ(runs[1].last, 8u);
}

// Four dots between long dashes are no line type of their own: each four
// a dotted row, the long dashes left as they are.
TEST(DashRuns, FourShortsBetweenLongsAreDottedRows) {
  const std::vector<PathPiece> row = Repeated({30, 0, 0, 0, 0}, 7, 3);
  const std::vector<DashRun> runs = dashRuns(row);
  ASSERT_EQ(runs.size(), 3u);
  for (const DashRun& run : runs) {
    EXPECT_EQ(run.kind, LineKind::Dot);
    for (std::size_t k = run.first; k <= run.last; ++k) EXPECT_EQ(row[k].to, row[k].from) << k;
  }
}

// A gap far longer than the dashes ends the row: two rows, two runs.
TEST(DashRuns, AFarGapEndsTheRow) {
  std::vector<PathPiece> row = Repeated({10}, 5, 4);
  for (const PathPiece& p : Repeated({10}, 5, 4)) row.push_back({p.from + 200, p.to + 200, 3.0});
  EXPECT_EQ(dashRuns(row).size(), 2u);
}

TEST(DashRuns, PatternsAlikeWithinFivePercent) {
  EXPECT_TRUE(samePattern({10, -5}, {10.4, -5.2}));
  EXPECT_FALSE(samePattern({10, -5}, {11, -5}));
  EXPECT_FALSE(samePattern({10, -5}, {10, -5, 0, -5}));
}

}  // namespace
}  // namespace rl::layers
