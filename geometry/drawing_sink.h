#pragma once
// Where a conversion's entities go, one at a time, in pixel coordinates.
// The DXF output maps them into world units and writes them; tests collect
// them.
#include <vector>

#include "geometry/entities.h"

namespace rl {

class DrawingSink {
 public:
  virtual ~DrawingSink() = default;
  // May throw what the output throws (a write error); the caller stops then.
  virtual void add(const Entity& entity) = 0;
};

// Keeps every entity, in order.
class CollectingSink final : public DrawingSink {
 public:
  void add(const Entity& entity) override { entities.push_back(entity); }
  std::vector<Entity> entities;
};

}  // namespace rl
