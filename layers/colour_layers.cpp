#include "layers/colour_layers.h"

#include <map>
#include <string>

namespace rl::layers {

SheetLayers colourLayers(const std::vector<int>& ofEntity, const SheetColours& colours, bool withText) {
  // Indexed by class + 1: "0" first, then the classes, heaviest first.
  const std::size_t n = colours.classes.size() + 1;
  std::vector<bool> used(n, false);
  for (const int c : ofEntity) used[c + 1] = true;
  SheetLayers layers;
  std::vector<int> layerOf(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    if (!used[i]) continue;
    layerOf[i] = static_cast<int>(layers.table.size());
    if (i == 0) {
      layers.table.push_back({"0", 7});
    } else {
      layers.table.push_back({colours.classes[i - 1].name, colours.classes[i - 1].aci});
    }
  }
  layers.ofEntity.reserve(ofEntity.size());
  for (const int c : ofEntity) layers.ofEntity.push_back(layerOf[c + 1]);
  if (withText) {
    layers.text = static_cast<int>(layers.table.size());
    layers.table.push_back({"TEXT", 7});
  }
  return layers;
}

SheetLayers penColourLayers(const SheetLayers& pens, const std::vector<int>& ofEntity,
                            const SheetColours& colours) {
  SheetLayers layers;
  std::map<std::string, int> byName;
  const auto layerOf = [&](const std::string& name, int colour) {
    const auto [at, added] = byName.try_emplace(name, static_cast<int>(layers.table.size()));
    if (added) layers.table.push_back({name, colour});
    return at->second;
  };
  for (std::size_t e = 0; e < ofEntity.size(); ++e) {
    const DxfLayer& pen = pens.table[pens.ofEntity[e]];
    const int c = ofEntity[e];
    if (c < 0) {
      layers.ofEntity.push_back(layerOf(pen.name, pen.colour));
      continue;
    }
    const ColourClass& ink = colours.classes[c];
    layers.ofEntity.push_back(layerOf(pen.name == "0" ? ink.name : ink.name + "-" + pen.name, ink.aci));
  }
  if (pens.text >= 0) layers.text = layerOf(pens.table[pens.text].name, pens.table[pens.text].colour);
  return layers;
}

}  // namespace rl::layers
