#include "layers/pen_layers.h"

#include <charconv>
#include <cmath>
#include <map>

#include "layers/pen_classes.h"

namespace rl::layers {
namespace {

// The pens' colours, lightest pen first, then round again.
constexpr int kPenColours[] = {7, 5, 3, 6};
constexpr int kFillColour = 8;
constexpr int kDotColour = 2;
constexpr int kTextColour = 7;

bool isFill(const Entity& entity) {
  // The tracer draws fills (and texture) as closed outlines of width 0.
  const auto* polyline = std::get_if<PolylineEntity>(&entity);
  return polyline && polyline->closed && polyline->width == 0.0;
}

}  // namespace

std::string penLayerName(double widthPixels, const PenNaming& naming) {
  if (naming.inPixels) return "PEN-" + std::to_string(std::max(1L, std::lround(widthPixels))) + "PX";
  // Two significant digits, as pens are named (0.18, 0.35, 1.4); to_chars
  // writes a period whatever the locale.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, widthPixels * naming.unitsPerPixel,
                                     std::chars_format::general, 2);
  return "PEN-" + std::string(text, written.ptr);
}

SheetLayers penLayers(const std::vector<Entity>& entities, bool withText, const PenNaming& naming) {
  const std::vector<double> pens = penWidths(entities);
  SheetLayers layers;
  // Pens whose names coincide are one layer: the name is all a reader sees.
  std::vector<int> penLayer(pens.size(), -1);
  std::map<std::string, int> byName;
  const auto layerOf = [&](const std::string& name, int colour) {
    const auto [at, added] = byName.try_emplace(name, static_cast<int>(layers.table.size()));
    if (added) layers.table.push_back({name, colour});
    return at->second;
  };
  for (std::size_t i = 0; i < pens.size(); ++i)
    penLayer[i] = layerOf(penLayerName(pens[i], naming), kPenColours[i % std::size(kPenColours)]);
  layers.ofEntity.reserve(entities.size());
  for (const Entity& entity : entities) {
    int layer = 0;
    if (isFill(entity)) {
      layer = layerOf("FILL", kFillColour);
    } else if (std::holds_alternative<PointEntity>(entity)) {
      layer = layerOf("DOTS", kDotColour);
    } else if (pens.empty()) {
      layer = layerOf("0", 7);  // no stroke carries a width
    } else {
      layer = penLayer[nearestPen(pens, std::visit([](const auto& e) { return e.width; }, entity))];
    }
    layers.ofEntity.push_back(layer);
  }
  if (withText) layers.text = layerOf("TEXT", kTextColour);
  return layers;
}

}  // namespace rl::layers
