// The sheet's inks: colours named and given their ACI, the classes found
// from a tally of ink pixels, and the ink kept as runs found again by place.
#include "layers/colour_classes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "layers/colour_names.h"

namespace rl::layers {
namespace {

struct Rgb8 {
  int r, g, b;
};

Lab LabOf(Rgb8 c) { return labOf(c.r, c.g, c.b); }

struct NameCase {
  Rgb8 colour;
  const char* name;
};

TEST(ColourName, AsADraughtsmanNamesHisInks) {
  const NameCase cases[] = {
      {{20, 20, 20}, "BLACK"},   {{90, 85, 80}, "BLACK"},  {{180, 180, 175}, "GRAY"},
      {{200, 30, 30}, "RED"},    {{255, 0, 0}, "RED"},     {{150, 20, 20}, "RED"},
      {{255, 128, 0}, "ORANGE"}, {{139, 69, 19}, "BROWN"}, {{230, 200, 0}, "YELLOW"},
      {{0, 128, 0}, "GREEN"},    {{0, 170, 170}, "CYAN"},  {{30, 60, 200}, "BLUE"},
      {{0, 0, 255}, "BLUE"},     {{20, 20, 90}, "BLUE"},   {{160, 0, 160}, "MAGENTA"},
  };
  for (const NameCase& c : cases)
    EXPECT_EQ(colourName(LabOf(c.colour)), c.name) << c.colour.r << "," << c.colour.g << "," << c.colour.b;
}

// AutoCAD's standard palette (as ezdxf gives it), to within one unit a channel.
TEST(AciPalette, StandardColours) {
  const std::pair<int, Rgb8> table[] = {{1, {255, 0, 0}},     {5, {0, 0, 255}},      {8, {128, 128, 128}},
                                        {10, {255, 0, 0}},    {11, {255, 127, 127}}, {12, {165, 0, 0}},
                                        {19, {38, 19, 19}},   {20, {255, 63, 0}},    {23, {165, 103, 82}},
                                        {30, {255, 127, 0}},  {41, {255, 223, 127}}, {43, {165, 145, 82}},
                                        {49, {38, 33, 19}},   {130, {0, 255, 255}},  {170, {0, 0, 255}},
                                        {210, {255, 0, 255}}, {245, {127, 63, 79}}};
  for (const auto& [index, expected] : table) {
    const AciRgb rgb = aciRgb(index);
    EXPECT_NEAR(rgb.r, expected.r, 1) << index;
    EXPECT_NEAR(rgb.g, expected.g, 1) << index;
    EXPECT_NEAR(rgb.b, expected.b, 1) << index;
  }
}

TEST(AciPalette, NearestColour) {
  EXPECT_EQ(nearestAci(LabOf({20, 20, 20})), 7) << "black is drawn black on paper";
  EXPECT_EQ(nearestAci(LabOf({255, 0, 0})), 1);
  EXPECT_EQ(nearestAci(LabOf({0, 0, 255})), 5);
  EXPECT_EQ(nearestAci(LabOf({0, 255, 0})), 3);
  // A dull scanned red is nearer a darker red than the pure one.
  const AciRgb dull = aciRgb(nearestAci(LabOf({165, 40, 40})));
  EXPECT_GT(dull.r, 2 * dull.g);
  EXPECT_LT(dull.r, 255);
}

// A tally of pixels of the given colours (each pixel its own run, so all tallied).
ColourTally Tally(const std::vector<std::pair<Rgb8, int>>& inks, int jitter = 0) {
  InkColours ink;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> noise(-jitter, jitter);
  const auto channel = [&](int v) { return static_cast<std::uint8_t>(std::clamp(v + noise(rng), 0, 255)); };
  for (const auto& [colour, count] : inks) {
    for (int i = 0; i < count; ++i) {
      const Rgb15 key = rgb15(channel(colour.r), channel(colour.g), channel(colour.b));
      ink.addRun(0, 0, &key);
      ink.endRow();
    }
  }
  return ink.tally();
}

std::vector<std::string> Names(const SheetColours& colours) {
  std::vector<std::string> names;
  for (const ColourClass& c : colours.classes) names.push_back(c.name);
  return names;
}

struct ClassCase {
  const char* name;
  std::vector<std::pair<Rgb8, int>> inks;
  int jitter;
  std::vector<std::string> classes;  // heaviest first
};

class SheetColourClasses : public ::testing::TestWithParam<ClassCase> {};

TEST_P(SheetColourClasses, FoundFromTheSheet) {
  const SheetColours colours = sheetColours(Tally(GetParam().inks, GetParam().jitter));
  EXPECT_EQ(Names(colours), GetParam().classes);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetColourClasses,
    ::testing::Values(
        ClassCase{"GrayOnly", {{{0, 0, 0}, 500}, {{60, 60, 60}, 200}}, 0, {"BLACK"}},
        ClassCase{"ThreeInks",
                  {{{20, 20, 20}, 1000}, {{200, 30, 30}, 300}, {{30, 60, 200}, 200}},
                  0,
                  {"BLACK", "RED", "BLUE"}},
        // A scan's noise spreads each ink without making more of them.
        ClassCase{"ThreeInksScanned",
                  {{{30, 28, 25}, 1000}, {{190, 40, 35}, 300}, {{40, 70, 190}, 200}},
                  24,
                  {"BLACK", "RED", "BLUE"}},
        ClassCase{"FourInks",
                  {{{20, 20, 20}, 800}, {{200, 30, 30}, 400}, {{30, 60, 200}, 300}, {{0, 130, 0}, 200}},
                  0,
                  {"BLACK", "RED", "BLUE", "GREEN"}},
        // A dark and a light red are told apart, then one layer by name.
        ClassCase{"TwoRedsOneName", {{{120, 10, 10}, 400}, {{240, 60, 60}, 400}}, 0, {"RED"}},
        // A handful of red pixels among much black is no ink of its own.
        ClassCase{"StrayColourNoClass", {{{20, 20, 20}, 10000}, {{200, 30, 30}, 3}}, 0, {"BLACK"}},
        ClassCase{"NoInk", {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SheetColourClasses, EveryBinInTheClassOfItsNearestInk) {
  const SheetColours colours = sheetColours(Tally({{{20, 20, 20}, 1000}, {{200, 30, 30}, 300}}));
  ASSERT_EQ(Names(colours), (std::vector<std::string>{"BLACK", "RED"}));
  EXPECT_EQ(colours.classes[0].aci, 7);
  EXPECT_EQ(colourName(colours.classes[1].colour), "RED");
  // Colours never tallied (a stroke's blended edge) still find their ink.
  EXPECT_EQ(colours.ofBin[colourOf(rgb15(230, 90, 80)).bin], 1);
  EXPECT_EQ(colours.ofBin[colourOf(rgb15(70, 70, 70)).bin], 0);
}

TEST(InkColours, TheBinOfTheNearestInkPixel) {
  // Row 0: ink at 2..4 and 10; row 1: none; row 2: ink at 6..7.
  InkColours ink;
  const Rgb15 red = rgb15(200, 30, 30), blue = rgb15(30, 60, 200), black = rgb15(20, 20, 20);
  const Rgb15 row0[] = {red, blue, red};
  ink.addRun(2, 4, row0);
  ink.addRun(10, 10, &black);
  ink.endRow();
  ink.endRow();
  const Rgb15 row2[] = {black, blue};
  ink.addRun(6, 7, row2);
  ink.endRow();
  ASSERT_EQ(ink.rows(), 3);
  EXPECT_EQ(ink.inkPixels(), 6);
  const auto bin = [](Rgb15 c) { return colourOf(c).bin; };
  EXPECT_EQ(ink.binNear({3, 0}, 1), bin(blue));
  EXPECT_EQ(ink.binNear({4.4, 0}, 1), bin(red));
  EXPECT_EQ(ink.binNear({9.6, 0}, 1), bin(black)) << "a later run's pixels found by their place";
  EXPECT_EQ(ink.binNear({7, 1.2}, 1), bin(blue)) << "the nearest row's";
  EXPECT_EQ(ink.binNear({6, 2}, 0.5), bin(black));
  EXPECT_FALSE(ink.binNear({7, 0}, 1.5)) << "nothing that near";
  EXPECT_FALSE(ink.binNear({20, 5}, 3)) << "below the sheet";
  // A run's end pixels are its edge, left out of the tally, unless it has no middle.
  EXPECT_EQ(ink.tally()[bin(blue)].weight, 2.0);
  EXPECT_EQ(ink.tally()[bin(red)].weight, 0.0);
  EXPECT_EQ(ink.tally()[bin(black)].weight, 2.0);
}

}  // namespace
}  // namespace rl::layers
