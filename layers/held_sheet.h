#pragma once
// A sink that holds the sheet's traced entities and its text, in pixel
// coordinates, until the sheet is done: layers by pen need every stroke's
// width (and colour) before the first layer can be named. The trace hands on centre
// lines, not pixels: an A0 plan holds some six thousand of them.
#include <vector>

#include "geometry/drawing_sink.h"

namespace rl::layers {

class HeldSheet final : public DrawingSink {
 public:
  void add(const Entity& entity) override { entities.push_back(entity); }
  void addText(const TextEntity& text) override { texts.push_back(text); }
  std::vector<Entity> entities;
  std::vector<TextEntity> texts;
};

}  // namespace rl::layers
