#pragma once
// The dashes on one circle — ARCs, LINEs (a short dash of a large circle is
// traced straight) and POINTs — found and joined: one CIRCLE when the
// pattern runs all round, else one ARC from the first dash to the last.
#include <cstddef>
#include <vector>

#include "geometry/entities.h"
#include "layers/dash_runs.h"

namespace rl::layers {

// The pieces of one run joined into one entity.
struct JoinedRun {
  std::vector<std::size_t> members;  // indices of the sheet's entities
  Entity entity;
  LineKind kind = LineKind::Dashed;
  std::vector<double> pattern;  // in pixels
};

// The runs on circles among the entities not yet taken; taken is set for
// their members.
std::vector<JoinedRun> dashedCircles(const std::vector<Entity>& entities, std::vector<bool>& taken);

}  // namespace rl::layers
