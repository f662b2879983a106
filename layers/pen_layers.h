#pragma once
// Layers by pen: every traced stroke on the layer of its pen, named after
// the pen's width ("PEN-0.35" in the drawing's unit, "PEN-5PX" in pixels),
// fills on "FILL", dots on "DOTS", text on "TEXT".
#include <string>
#include <vector>

#include "dxf/dxf_writer.h"
#include "geometry/entities.h"

namespace rl::layers {

// How a pen's width is named: in drawing units (unitsPerPixel of them a
// pixel) or, without a unit, in whole pixels.
struct PenNaming {
  bool inPixels = true;
  double unitsPerPixel = 1.0;
};

std::string penLayerName(double widthPixels, const PenNaming& naming);

// The layers a sheet uses, in the order of its LAYER table, and which one
// each entity (by index) and the text lie on.
struct SheetLayers {
  std::vector<DxfLayer> table;
  std::vector<int> ofEntity;
  int text = -1;  // -1 while the sheet holds no text
};

SheetLayers penLayers(const std::vector<Entity>& entities, bool withText, const PenNaming& naming);

}  // namespace rl::layers
