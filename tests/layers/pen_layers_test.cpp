// The sheet's pens found from its strokes' widths, and the layers named
// after them.
#include "layers/pen_layers.h"

#include <gtest/gtest.h>

#include <numbers>

#include "layers/pen_classes.h"

namespace rl::layers {
namespace {

LineEntity Stroke(double length, double width) { return {{0, 0}, {length, 0}, width}; }

struct PenCase {
  const char* name;
  std::vector<std::pair<double, double>> strokes;  // length, width
  std::vector<double> pens;                        // expected, ±0.2 px
};

class PenWidths : public ::testing::TestWithParam<PenCase> {};

TEST_P(PenWidths, FoundFromTheSheet) {
  std::vector<Entity> entities;
  for (const auto& [length, width] : GetParam().strokes) entities.push_back(Stroke(length, width));
  const std::vector<double> pens = penWidths(entities);
  ASSERT_EQ(pens.size(), GetParam().pens.size()) << ::testing::PrintToString(pens);
  for (std::size_t i = 0; i < pens.size(); ++i) EXPECT_NEAR(pens[i], GetParam().pens[i], 0.2) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, PenWidths,
    ::testing::Values(
        // One pen measured a little differently along its strokes stays one.
        PenCase{"OnePenScattered", {{100, 2.9}, {80, 3.1}, {120, 3.3}, {60, 2.7}}, {3.0}},
        PenCase{"TwoPens", {{100, 2.0}, {100, 2.2}, {50, 6.0}, {70, 6.3}}, {2.1, 6.2}},
        PenCase{"ThreePens", {{100, 2.0}, {100, 4.0}, {100, 8.0}}, {2.0, 4.0, 8.0}},
        // Weighted by length: many short heavy ticks are no pen against long light lines.
        PenCase{"ShortStrayWidthsNoPen", {{1000, 2.0}, {1000, 2.1}, {5, 7.0}, {5, 7.2}}, {2.05}},
        PenCase{"NoWidthsNoPens", {{100, 0.0}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Five widths of equal share are at most four pens.
TEST(PenWidths, NeverMoreThanFour) {
  std::vector<Entity> entities;
  for (double w : {1.0, 2.0, 4.0, 8.0, 16.0}) entities.push_back(Stroke(100, w));
  EXPECT_LE(penWidths(entities).size(), std::size_t(kMostPens));
}

TEST(DrawnLength, OfEveryKind) {
  EXPECT_DOUBLE_EQ(drawnLength(LineEntity{{0, 0}, {3, 4}}), 5.0);
  EXPECT_DOUBLE_EQ(drawnLength(ArcEntity{{0, 0}, 2, 0, -std::numbers::pi / 2}), std::numbers::pi);
  EXPECT_DOUBLE_EQ(drawnLength(CircleEntity{{0, 0}, 1}), 2 * std::numbers::pi);
  // A half circle of diameter 2 (bulge 1) and a straight stretch back, closed.
  const PolylineEntity half{{{{-1, 0}, 1.0}, {{1, 0}, 0.0}}, true};
  EXPECT_NEAR(drawnLength(half), std::numbers::pi + 2.0, 1e-12);
  EXPECT_EQ(drawnLength(PointEntity{{1, 1}, 3}), 0.0);
}

TEST(PenLayerName, InPixelsAndInTheDrawingsUnit) {
  EXPECT_EQ(penLayerName(5.2, {}), "PEN-5PX");
  EXPECT_EQ(penLayerName(0.3, {}), "PEN-1PX");  // never PEN-0PX
  // 0.35 mm and 0.5 mm pens at 400 dpi.
  const PenNaming mm{false, 25.4 / 400};
  EXPECT_EQ(penLayerName(0.35 / (25.4 / 400), mm), "PEN-0.35");
  EXPECT_EQ(penLayerName(0.5 / (25.4 / 400), mm), "PEN-0.5");
  EXPECT_EQ(penLayerName(1.4 / (25.4 / 400), mm), "PEN-1.4");
}

// Strokes on their pens' layers, fills and dots on theirs, text on TEXT;
// the table lists every layer used once.
TEST(PenLayers, EveryEntityOnTheLayerOfItsKind) {
  const PolylineEntity fill{{{{0, 0}, 0}, {{10, 0}, 0}, {{10, 10}, 0}}, true, 0.0};
  const std::vector<Entity> entities = {
      Stroke(100, 2.0), Stroke(100, 6.0), fill, PointEntity{{5, 5}, 2.0}, ArcEntity{{0, 0}, 30, 0, 1, 6.3},
      Stroke(100, 2.2)};
  const SheetLayers layers = penLayers(entities, true, {});
  std::vector<std::string> names;
  for (int i : layers.ofEntity) names.push_back(layers.table.at(i).name);
  EXPECT_EQ(names, (std::vector<std::string>{"PEN-2PX", "PEN-6PX", "FILL", "DOTS", "PEN-6PX", "PEN-2PX"}));
  ASSERT_GE(layers.text, 0);
  EXPECT_EQ(layers.table.at(layers.text).name, "TEXT");
  EXPECT_EQ(layers.table.size(), 5u);
  EXPECT_EQ(penLayers(entities, false, {}).text, -1);
}

// Two pens whose names coincide (1 and 1.4 px are both 1 px) are one layer.
TEST(PenLayers, PensOfOneNameShareALayer) {
  const std::vector<Entity> entities = {Stroke(100, 1.0), Stroke(100, 1.4)};
  ASSERT_EQ(penWidths(entities).size(), 2u);
  const SheetLayers layers = penLayers(entities, false, {});
  ASSERT_EQ(layers.table.size(), 1u);
  EXPECT_EQ(layers.table[0].name, "PEN-1PX");
  EXPECT_EQ(layers.ofEntity, (std::vector<int>{0, 0}));
  // In millimetres at 400 dpi they are two.
  EXPECT_EQ(penLayers(entities, false, {false, 25.4 / 400}).table.size(), 2u);
}

}  // namespace
}  // namespace rl::layers
