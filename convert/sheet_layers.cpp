#include "convert/sheet_layers.h"

#include <cmath>
#include <string>
#include <utility>

#include "layers/colour_classes.h"
#include "layers/colour_entities.h"
#include "layers/colour_layers.h"

namespace rl {

double worldScale(const Correction& correction, std::int32_t width, std::int32_t height) {
  if (correction.isRowFlip()) return 1.0;
  return std::sqrt(std::fabs(correction.jacobian({0.5 * width, 0.5 * height}).determinant()));
}

LayeredSheet layeredSheet(const std::vector<Entity>& entities, bool withText, LayerMode mode,
                          const layers::InkColours* colours, const Correction& correction, DrawingUnit unit,
                          std::int32_t width, std::int32_t height) {
  LayeredSheet sheet;
  sheet.joined = layers::joinDashes(entities);
  layers::PenNaming naming;
  if (!correction.isRowFlip() && unit != DrawingUnit::None)
    naming = {false, worldScale(correction, width, height)};
  if (mode == LayerMode::Pen) {
    sheet.plan = layers::penLayers(sheet.joined.entities, withText, naming);
    return sheet;
  }
  const layers::SheetColours inks = layers::sheetColours(colours->tally());
  layers::ColouredEntities coloured = layers::colourEntities(sheet.joined.entities, *colours, inks);
  std::vector<int> lineType;
  for (const std::size_t from : coloured.source) lineType.push_back(sheet.joined.lineType[from]);
  sheet.plan = mode == LayerMode::Colour
                   ? layers::colourLayers(coloured.ofEntity, inks, withText)
                   : layers::penColourLayers(layers::penLayers(coloured.entities, withText, naming),
                                             coloured.ofEntity, inks);
  sheet.joined.entities = std::move(coloured.entities);
  sheet.joined.lineType = std::move(lineType);
  return sheet;
}

std::vector<DxfLineType> lineTypeTable(const std::vector<layers::SheetLineType>& types, double scale) {
  std::vector<DxfLineType> table;
  for (const layers::SheetLineType& type : types) {
    DxfLineType entry{type.name, std::string(layers::lineKindDescription(type.kind)), type.pattern};
    for (double& item : entry.pattern) item *= scale;
    table.push_back(std::move(entry));
  }
  return table;
}

}  // namespace rl
