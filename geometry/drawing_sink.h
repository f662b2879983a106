#pragma once
// Where a conversion's entities go, one at a time, in pixel coordinates.
// The DXF output maps them into world units and writes them; tests collect
// them.
#include <stdexcept>
#include <vector>

#include "geometry/entities.h"

namespace rl {

class DrawingSink {
 public:
  virtual ~DrawingSink() = default;
  // May throw what the output throws (a write error); the caller stops then.
  virtual void add(const Entity& entity) = 0;
  // Text read from the sheet; a sink that cannot hold text refuses it
  // (std::logic_error) rather than lose it.
  virtual void addText(const TextEntity& /*text*/) { throw std::logic_error("this drawing takes no text"); }
};

// Keeps every entity, in order.
class CollectingSink final : public DrawingSink {
 public:
  void add(const Entity& entity) override { entities.push_back(entity); }
  void addText(const TextEntity& text) override { texts.push_back(text); }
  std::vector<Entity> entities;
  std::vector<TextEntity> texts;
};

}  // namespace rl
