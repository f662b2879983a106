// The layers named after the inks alone and with the pens.
#include "layers/colour_layers.h"

#include <gtest/gtest.h>

#include <vector>

namespace rl::layers {
namespace {

SheetColours ThreeInks() {
  SheetColours colours;
  colours.classes = {{"BLACK", {}, 7, 10}, {"RED", {}, 1, 5}, {"BLUE", {}, 5, 2}};
  return colours;
}

TEST(ColourLayers, TheInksUsedHeaviestFirstThenText) {
  const SheetLayers layers = colourLayers({2, 0, 2, 0}, ThreeInks(), true);
  EXPECT_EQ(layers.table, (std::vector<DxfLayer>{{"BLACK", 7}, {"BLUE", 5}, {"TEXT", 7}}));
  EXPECT_EQ(layers.ofEntity, (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(layers.text, 2);
  EXPECT_EQ(colourLayers({-1}, {}, false).table, (std::vector<DxfLayer>{{"0", 7}}));
}

TEST(ColourLayers, PensOfEachInk) {
  SheetLayers pens;
  pens.table = {{"PEN-3PX", 7}, {"PEN-9PX", 5}, {"FILL", 8}, {"0", 7}, {"TEXT", 7}};
  pens.ofEntity = {0, 1, 0, 2, 3, 0};
  pens.text = 4;
  const SheetLayers layers = penColourLayers(pens, {1, 1, 0, 2, 1, -1}, ThreeInks());
  EXPECT_EQ(layers.table, (std::vector<DxfLayer>{{"RED-PEN-3PX", 1},
                                                 {"RED-PEN-9PX", 1},
                                                 {"BLACK-PEN-3PX", 7},
                                                 {"BLUE-FILL", 5},
                                                 {"RED", 1},
                                                 {"PEN-3PX", 7},
                                                 {"TEXT", 7}}));
  EXPECT_EQ(layers.ofEntity, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(layers.text, 6);
}

}  // namespace
}  // namespace rl::layers
