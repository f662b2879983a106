#pragma once
// Layers by colour: every traced entity on the layer of its ink's colour
// ("RED", "BLUE", drawn in the nearest ACI colour), text on "TEXT"; by pen
// and colour, the colour before the pen ("RED-PEN-0.35", "RED-FILL"), so
// that a sorted layer list keeps each ink's pens together.
#include <vector>

#include "layers/colour_classes.h"
#include "layers/pen_layers.h"

namespace rl::layers {

// One layer a class used, in the classes' order; -1 (no class) on "0".
SheetLayers colourLayers(const std::vector<int>& ofEntity, const SheetColours& colours, bool withText);

// The pen layers split by colour: each entity on its pen layer's name
// prefixed by its colour's ("0" becomes the colour's name alone), drawn in
// the colour's ACI; "TEXT" as it was.
SheetLayers penColourLayers(const SheetLayers& pens, const std::vector<int>& ofEntity,
                            const SheetColours& colours);

}  // namespace rl::layers
