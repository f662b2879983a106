#pragma once
// Strokes a faint scan broke into pieces: fragments whose free ends face one
// another across a gap of ink no wider than max(2 px, w), and that lie
// together on one line or one circle, are joined end to end. A dashed line
// stays open: its gaps are wider, or regular — a dash between two dashes of
// its own length (within a quarter) across gaps within a pixel of another
// (and, for a stroke under 2.5 px, 1.8 px or more: a scan breaks a thin
// slanted line as regularly as its pixels step). A speck or a sliver joins
// only where it lies on the line or circle of the fragment it continues.
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/entities.h"
#include "trace/trace_parameters.h"

namespace rl::centerline {

// One fragment as bridging sees it: a chain's centre line, or a speck (a
// single point, its two ends the same point, without a direction of its own).
struct FragmentTips {
  Vec2 start;
  Vec2 end;
  Vec2 startOutward;  // unit, pointing out of the fragment past start
  Vec2 endOutward;
  double startInk = 0.0;  // how far the stroke's ink runs on past start
  double endInk = 0.0;
  bool startFree = false;  // an end a bridge may leave from
  bool endFree = false;
  bool directed = false;  // Bridges::directedLength long, or given a direction by a bridge
  double length = 0.0;
  double width = 1.0;
};

// The points of fragment i along it, start to end.
using FragmentPoints = std::function<void(std::int32_t, std::vector<Vec2>&)>;

// Ends are numbered 2 i (start of fragment i) and 2 i + 1 (its end).
inline constexpr std::int32_t kNoBridge = -1;

// By end: the end it is bridged to, or kNoBridge. Each end takes at most one
// bridge, nearest first; a fragment may bridge to itself (a broken circle).
// Two fragments without directions never bridge to one another; one bridged
// to a directed fragment takes the stroke's direction (in tips), and may
// then bridge on.
std::vector<std::int32_t> bridgeFragments(std::vector<FragmentTips>& tips, const FragmentPoints& pointsOf,
                                          const TraceParameters& parameters);

}  // namespace rl::centerline
