#pragma once
// Dashed lines: the dashes of one straight dashed line — at least
// kLeastDashes LINEs on one line, of similar lengths, with similar gaps —
// joined into one LINE from the first dash's start to the last one's end,
// to be drawn DASHED. Dashes that are not regular stay as they are.
#include <optional>
#include <vector>

#include "geometry/entities.h"

namespace rl::layers {

inline constexpr int kLeastDashes = 3;
// Dashes and gaps within this share of their median are regular.
inline constexpr double kDashTolerance = 0.25;

// In pixels.
struct DashPattern {
  double dash = 0.0;
  double gap = 0.0;
};

struct JoinedDashes {
  std::vector<Entity> entities;        // the sheet's, a joined line where its first dash was
  std::vector<bool> dashed;            // per entity: a joined line
  std::optional<DashPattern> pattern;  // the median over the joined lines; unset: none
};

JoinedDashes joinDashes(const std::vector<Entity>& entities);

}  // namespace rl::layers
