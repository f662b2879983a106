// Each entity's ink read along it, crossings left out, and polylines drawn
// in two inks split where the ink changes.
#include "layers/colour_entities.h"

#include <gtest/gtest.h>

#include <vector>

namespace rl::layers {
namespace {

const Rgb15 kPaper = rgb15(255, 255, 255);
const Rgb15 kBlack = rgb15(20, 20, 20);
const Rgb15 kRed = rgb15(200, 30, 30);
const Rgb15 kBlue = rgb15(30, 60, 200);

// A sheet painted in rectangles, later ones over earlier ones, kept as ink.
struct Rect {
  int left, top, right, bottom;  // inclusive
  Rgb15 colour;
};

InkColours Painted(int width, int height, const std::vector<Rect>& rects) {
  std::vector<Rgb15> pixels(static_cast<std::size_t>(width * height), kPaper);
  for (const Rect& r : rects)
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x) pixels[y * width + x] = r.colour;
  InkColours ink;
  for (int y = 0; y < height; ++y) {
    const Rgb15* row = pixels.data() + y * width;
    for (int x = 0; x < width;) {
      if (row[x] == kPaper) {
        ++x;
        continue;
      }
      int last = x;
      while (last + 1 < width && row[last + 1] != kPaper) ++last;
      ink.addRun(x, last, row + x);
      x = last + 1;
    }
    ink.endRow();
  }
  return ink;
}

std::vector<std::string> Names(const SheetColours& colours, const std::vector<int>& classes) {
  std::vector<std::string> names;
  for (int c : classes) names.push_back(c < 0 ? "none" : colours.classes[c].name);
  return names;
}

// Each entity's class, when none was split.
std::vector<int> entityColours(const std::vector<Entity>& entities, const InkColours& ink,
                               const SheetColours& colours) {
  const ColouredEntities coloured = colourEntities(entities, ink, colours);
  EXPECT_EQ(coloured.entities, entities);
  return coloured.ofEntity;
}

// A short red stroke across a heavy black band: half its ink lies under the
// band, black; a blue stroke alone; a line over bare paper.
TEST(EntityColours, EachStrokeByItsOwnInkAwayFromCrossings) {
  const InkColours ink = Painted(60, 60,
                                 {{29, 16, 31, 39, kRed},   // red, x 30, rows 16..39
                                  {0, 24, 59, 35, kBlack},  // black band, rows 24..35, over it
                                  {5, 4, 50, 6, kBlue}});   // blue, row 5
  const SheetColours colours = sheetColours(ink.tally());
  ASSERT_EQ(colours.classes.size(), 3u);
  const std::vector<Entity> entities = {
      LineEntity{{30, 16}, {30, 39}, 3},  // as much black under it as red of its own
      LineEntity{{0, 29.5}, {59, 29.5}, 12},
      LineEntity{{5, 5}, {50, 5}, 3},
      ArcEntity{{30, 50}, 6, 0.0, 3.0, 2},  // over paper: the heaviest ink
      PointEntity{{40, 5}, 3},
  };
  EXPECT_EQ(Names(colours, entityColours(entities, ink, colours)),
            (std::vector<std::string>{"RED", "BLACK", "BLUE", "BLACK", "BLUE"}));
}

// Where a stroke has no ink away from others (close parallels), all its ink decides.
TEST(EntityColours, CloseStrokesAllTheirInk) {
  const InkColours ink = Painted(60, 20, {{0, 4, 59, 6, kBlack}, {0, 9, 59, 11, kRed}});
  const SheetColours colours = sheetColours(ink.tally());
  const std::vector<Entity> entities = {LineEntity{{0, 5}, {59, 5}, 3}, LineEntity{{0, 10}, {59, 10}, 3}};
  EXPECT_EQ(Names(colours, entityColours(entities, ink, colours)),
            (std::vector<std::string>{"BLACK", "RED"}));
}

// Arcs and polylines are read along their own curve.
TEST(EntityColours, CurvesReadAlongTheirCurve) {
  const InkColours ink =
      Painted(80, 80, {{10, 10, 70, 12, kBlack}, {10, 68, 70, 70, kRed}, {38, 20, 40, 60, kBlue}});
  const SheetColours colours = sheetColours(ink.tally());
  const double pi = 3.14159265358979;
  const std::vector<Entity> entities = {
      // The lower half of a circle through (40, 69): its ink at the bottom is red; elsewhere paper.
      ArcEntity{{40, 40}, 29, 0.25 * pi, 0.5 * pi, 3},
      PolylineEntity{{{{39, 20}, 0.0}, {{39, 60}, 0.0}}, false, 3},
  };
  EXPECT_EQ(Names(colours, entityColours(entities, ink, colours)), (std::vector<std::string>{"RED", "BLUE"}));
}

// A chain the trace ran on from a blue stroke onto a black one through a
// corner is split there; a few pixels of another ink along a stretch are not.
TEST(EntityColours, APolylineInTwoInksSplitWhereItsInkChanges) {
  const InkColours ink =
      Painted(80, 80, {{10, 9, 50, 11, kBlue}, {49, 10, 51, 70, kBlack}, {30, 9, 32, 11, kRed}});
  const SheetColours colours = sheetColours(ink.tally());
  const PolylineEntity corner{{{{10, 10}, 0.0}, {{30, 10}, 0.0}, {{50, 10}, 0.0}, {{50, 70}, 0.0}}, false, 3};
  const ColouredEntities coloured = colourEntities({LineEntity{{0, 60}, {20, 60}, 1}, corner}, ink, colours);
  ASSERT_EQ(coloured.entities.size(), 3u);
  // The line over paper is in the heaviest ink, the blue.
  EXPECT_EQ(Names(colours, coloured.ofEntity), (std::vector<std::string>{"BLUE", "BLUE", "BLACK"}));
  EXPECT_EQ(coloured.source, (std::vector<std::size_t>{0, 1, 1}));
  EXPECT_EQ(coloured.entities[1],
            Entity(PolylineEntity{{{{10, 10}, 0.0}, {{30, 10}, 0.0}, {{50, 10}, 0.0}}, false, 3}));
  EXPECT_EQ(coloured.entities[2], Entity(PolylineEntity{{{{50, 10}, 0.0}, {{50, 70}, 0.0}}, false, 3}));
}

// A stretch where red lies along black, read as both, is no piece of its own.
TEST(EntityColours, AStretchOfMixedInksStaysWithItsChain) {
  const InkColours ink =
      Painted(80, 20, {{10, 9, 40, 11, kBlue}, {41, 9, 57, 11, kRed}, {58, 9, 70, 11, kBlack}});
  const SheetColours colours = sheetColours(ink.tally());
  const PolylineEntity chain{{{{10, 10}, 0.0}, {{40, 10}, 0.0}, {{70, 10}, 0.0}}, false, 3};
  const ColouredEntities coloured = colourEntities({chain}, ink, colours);
  EXPECT_EQ(coloured.entities, std::vector<Entity>{chain});
  EXPECT_EQ(Names(colours, coloured.ofEntity), std::vector<std::string>{"BLUE"});
}

// Round a closed chain the piece that wraps past its first vertex stays whole.
TEST(EntityColours, AClosedPolylineSplitIntoOpenPieces) {
  const InkColours ink = Painted(
      80, 80,
      {{10, 9, 70, 11, kBlue}, {69, 10, 71, 70, kBlue}, {10, 69, 70, 71, kBlack}, {9, 10, 11, 70, kBlack}});
  const SheetColours colours = sheetColours(ink.tally());
  // From the middle of the top side: top right, right, bottom, left, top left.
  const PolylineEntity square{
      {{{40, 10}, 0.0}, {{70, 10}, 0.0}, {{70, 70}, 0.0}, {{10, 70}, 0.0}, {{10, 10}, 0.0}}, true, 3};
  const ColouredEntities coloured = colourEntities({square}, ink, colours);
  ASSERT_EQ(coloured.entities.size(), 2u);
  EXPECT_EQ(Names(colours, coloured.ofEntity), (std::vector<std::string>{"BLUE", "BLACK"}));
  EXPECT_EQ(
      coloured.entities[0],
      Entity(PolylineEntity{{{{10, 10}, 0.0}, {{40, 10}, 0.0}, {{70, 10}, 0.0}, {{70, 70}, 0.0}}, false, 3}));
  EXPECT_EQ(coloured.entities[1],
            Entity(PolylineEntity{{{{70, 70}, 0.0}, {{10, 70}, 0.0}, {{10, 10}, 0.0}}, false, 3}));
}

TEST(EntityColours, NoInksNoClasses) {
  const InkColours ink;
  EXPECT_EQ(entityColours({LineEntity{{0, 0}, {5, 0}, 1}}, ink, sheetColours(ink.tally())),
            std::vector<int>{-1});
}

}  // namespace
}  // namespace rl::layers
