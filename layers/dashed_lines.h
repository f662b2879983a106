#pragma once
// Dashed lines: the dashes (and dots) of one dashed line — at least
// kLeastDashes pieces on one straight line or one circle, repeating one
// pattern (layers/dash_runs.h) — joined into one LINE, ARC or CIRCLE drawn
// in its line type. Dashes that repeat no pattern stay as they are.
#include <string>
#include <vector>

#include "geometry/entities.h"
#include "layers/dash_runs.h"

namespace rl::layers {

// A line type the sheet uses: runs of one kind with the same pattern
// share it; the first of a kind is named after it ("DASHED"), the others
// numbered ("DASHED-2").
struct SheetLineType {
  LineKind kind = LineKind::Dashed;
  std::string name;
  std::vector<double> pattern;  // in pixels, as DashRun's
};

struct JoinedDashes {
  std::vector<Entity> entities;  // the sheet's, a joined one where its first piece was
  std::vector<int> lineType;     // per entity: its index in lineTypes; -1 continuous
  std::vector<SheetLineType> lineTypes;
};

JoinedDashes joinDashes(const std::vector<Entity>& entities);

}  // namespace rl::layers
