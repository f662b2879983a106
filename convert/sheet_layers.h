#pragma once
// A traced sheet sorted onto its layers as a conversion writes it, and as
// the trace overlay shows it: the dashes of each dashed line joined into one
// entity in its line type, every entity on the layer of its pen, its ink or
// both, pens named in the drawing's unit when the correction gives one.
#include <cstdint>
#include <vector>

#include "dxf/dxf_writer.h"
#include "geometry/correction.h"
#include "geometry/entities.h"
#include "layers/colour_ink.h"
#include "layers/dashed_lines.h"
#include "layers/pen_layers.h"
#include "record/reading_options.h"

namespace rl {

struct LayeredSheet {
  // joined.entities as written: by colour, a polyline drawn in two inks is
  // split where its ink changes, each piece keeping its entity's line type.
  layers::JoinedDashes joined;
  layers::SheetLayers plan;  // of joined.entities
};

// Whether the mode needs the scan's ink colours (layers/colour_ink.h).
inline bool layersByColour(LayerMode mode) {
  return mode == LayerMode::Colour || mode == LayerMode::PenAndColour;
}

// entities: the trace of a sheet width × height pixels; mode not None;
// colours: the sheet's ink colours, needed unless mode is Pen.
LayeredSheet layeredSheet(const std::vector<Entity>& entities, bool withText, LayerMode mode,
                          const layers::InkColours* colours, const Correction& correction, DrawingUnit unit,
                          std::int32_t width, std::int32_t height);

// World units a pixel, taken at the sheet's centre (1 under the row flip).
double worldScale(const Correction& correction, std::int32_t width, std::int32_t height);

// The sheet's line types in drawing units, for the LTYPE table.
std::vector<DxfLineType> lineTypeTable(const std::vector<layers::SheetLineType>& types, double scale);

}  // namespace rl
