// The trace on several threads gives what it gives on one, entity for entity
// and in the same order, on a sheet where the bands of rows cut through
// every kind of ink and the chains outnumber a batch of shaping.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "tests/trace/trace_fixtures.h"

namespace rl::testing {
namespace {

constexpr double kPi = std::numbers::pi;

// Lines at many slopes and pens, circles, arcs, a wavy chain, a filled
// block, dots, strokes broken by small gaps, crossings, and a patch of noise.
BitSheet everyFeature() {
  std::vector<Primitive> drawing;
  for (int k = 0; k < 24; ++k) {
    const double y = 20 + 41 * k;
    drawing.push_back({Segment{{20, y}, {380, y + 7 * (k % 5)}}, 1.0 + k % 4});
    drawing.push_back({Circle{{430.0 + 20 * (k % 3), y + 15.0}, 6.0 + k % 7}, 1.0 + k % 3});
    drawing.push_back({Arc{{560, y + 20}, 14.0 + k % 5, 0.3 * k, 1.2 + 0.2 * k}, 2.0});
    drawing.push_back({Dot{{620, y + 10}}, 3.0 + k % 2});
    for (int piece = 0; piece < 4; ++piece)
      drawing.push_back({Segment{{650.0 + 55 * piece, y}, {650.0 + 55 * piece + 50, y}}, 1.0});
  }
  std::vector<Vec2> wave;
  for (double x = 20; x < 880; x += 2) wave.push_back({x, 1040 + 25 * std::sin(x / 37)});
  drawing.push_back({Chain{wave}, 3.0});
  drawing.push_back({FilledPolygon{{{40, 1100}, {300, 1110}, {280, 1290}, {60, 1270}}}, 0.0});
  for (int k = 0; k < 12; ++k) {
    drawing.push_back({Segment{{340.0 + 20 * k, 1100}, {340.0 + 20 * k, 1300}}, 2.0});
    drawing.push_back({Segment{{330, 1110.0 + 16 * k}, {580, 1110.0 + 16 * k}}, 2.0});
  }
  drawing.push_back({Arc{{760, 1200}, 80, 0.2, 1.6 * kPi}, 5.0});
  for (int row = 0; row < 20; ++row)
    for (int column = 0; column < 40; ++column) {
      const Vec2 at{20.0 + 21 * column, 1345.0 + 21 * row};
      if ((row + column) % 2 == 0)
        drawing.push_back({Circle{at, 5.0}, 1.0});
      else
        drawing.push_back({Segment{{at.x - 6, at.y - 3}, {at.x + 6, at.y + 4}}, 2.0});
    }
  BitSheet sheet = renderSheet(900, 1780, drawing);
  std::mt19937 rng(5);
  for (int y = 1150; y < 1250; ++y)
    for (int x = 600; x < 690; ++x)
      if (rng() % 3 == 0) sheet.set(x, y);
  return sheet;
}

std::vector<Entity> traced(const BitSheet& sheet, int threads) {
  const auto rows = sheetRows(sheet);
  CollectingSink sink;
  PassingProgress progress;
  TraceParameters parameters;
  parameters.work.threads = threads;
  EXPECT_TRUE(traceCenterlines(*rows, sink, progress, parameters).finished);
  return sink.entities;
}

TEST(TraceThreads, TheSameEntitiesInTheSameOrderOnAnyNumberOfThreads) {
  const BitSheet sheet = everyFeature();
  const std::vector<Entity> alone = traced(sheet, 1);
  // Enough of each kind that a wrong band edge or order would show.
  ASSERT_GT(alone.size(), 600u);
  EXPECT_GE(only<LineEntity>(alone).size(), 24u);
  EXPECT_GE(only<CircleEntity>(alone).size(), 12u);
  EXPECT_GE(only<ArcEntity>(alone).size(), 12u);
  EXPECT_GE(only<PointEntity>(alone).size(), 12u);
  EXPECT_FALSE(only<PolylineEntity>(alone).empty());
  for (const int threads : {2, 3, 8, 16}) {
    const std::vector<Entity> many = traced(sheet, threads);
    ASSERT_EQ(many.size(), alone.size()) << threads << " threads";
    for (std::size_t i = 0; i < alone.size(); ++i)
      ASSERT_EQ(many[i], alone[i]) << threads << " threads, entity " << i << ": " << describe(many[i])
                                   << " instead of " << describe(alone[i]);
  }
}

}  // namespace
}  // namespace rl::testing
