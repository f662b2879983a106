#pragma once
// Layers by colour: every traced entity on the layer of its ink's colour
// ("RED", "BLUE", drawn in the nearest ACI colour), text on "TEXT"; by pen
// and colour, the colour before the pen ("RED-PEN-0.35", "RED-FILL"), so
// that a sorted layer list keeps each ink's pens together.
#include <vector>

#include "geometry/entities.h"
#include "layers/colour_classes.h"
#include "layers/colour_ink.h"
#include "layers/pen_layers.h"

namespace rl::layers {

// Each entity's class in colours.classes: the class of most of its own ink,
// read along its centre line every kColourStep pixels at the ink pixel
// nearest to it; its ink away from crossings (where no other entity's
// stroke lies within a cell of it) when it has any there. An entity that
// finds no ink is in the heaviest class. Empty classes: every entity -1.
inline constexpr double kColourStep = 2.0;
std::vector<int> entityColours(const std::vector<Entity>& entities, const InkColours& ink,
                               const SheetColours& colours);

// One layer a class used, in the classes' order; -1 (no class) on "0".
SheetLayers colourLayers(const std::vector<int>& ofEntity, const SheetColours& colours, bool withText);

// The pen layers split by colour: each entity on its pen layer's name
// prefixed by its colour's ("0" becomes the colour's name alone), drawn in
// the colour's ACI; "TEXT" as it was.
SheetLayers penColourLayers(const SheetLayers& pens, const std::vector<int>& ofEntity,
                            const SheetColours& colours);

}  // namespace rl::layers
