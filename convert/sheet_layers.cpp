#include "convert/sheet_layers.h"

#include <cmath>
#include <string>

namespace rl {

double worldScale(const Correction& correction, std::int32_t width, std::int32_t height) {
  if (correction.isRowFlip()) return 1.0;
  return std::sqrt(std::fabs(correction.jacobian({0.5 * width, 0.5 * height}).determinant()));
}

LayeredSheet layeredSheet(const std::vector<Entity>& entities, bool withText, const Correction& correction,
                          DrawingUnit unit, std::int32_t width, std::int32_t height) {
  LayeredSheet sheet;
  sheet.joined = layers::joinDashes(entities);
  layers::PenNaming naming;
  if (!correction.isRowFlip() && unit != DrawingUnit::None)
    naming = {false, worldScale(correction, width, height)};
  sheet.plan = layers::penLayers(sheet.joined.entities, withText, naming);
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
