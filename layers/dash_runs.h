#pragma once
// The pattern of a row of dashes: pieces in order along one path (a
// straight line or a circle), cut where a gap shows no paper between the
// pens' ends or is too long for its dashes; a stretch whose dashes and gaps repeat
// regularly is one run, drawn in a line type with the pattern measured.
#include <cstddef>
#include <string_view>
#include <vector>

namespace rl::layers {

// DASHED: dash, gap; CENTER: long, gap, short, gap (dash-dot); PHANTOM:
// long, gap, short, gap, short, gap; DOT: dot, gap.
enum class LineKind { Dashed, Center, Phantom, Dot };

std::string_view lineKindName(LineKind kind);
// The LTYPE table's description of the kind, as CAD programs' own.
std::string_view lineKindDescription(LineKind kind);

inline constexpr int kLeastDashes = 3;
// Lengths within this share of their median (and kDashSlack px) are regular.
inline constexpr double kDashTolerance = 0.25;
inline constexpr double kDashSlack = 1.0;

// Along the path, in pixels; a dot has from == to.
struct PathPiece {
  double from = 0.0;
  double to = 0.0;
  double width = 0.0;  // of the stroke
};

struct DashRun {
  std::size_t first = 0;  // the pieces [first, last]
  std::size_t last = 0;
  LineKind kind = LineKind::Dashed;
  // In pixels, as DXF's pattern items: a dash positive, a gap negative, a dot 0.
  std::vector<double> pattern;
};

// The runs among pieces sorted by from. A run starts and ends on one of its
// longest dashes, so that its pattern, begun at either end, draws it.
std::vector<DashRun> dashRuns(const std::vector<PathPiece>& pieces);

// Whether two patterns of one kind draw alike: every item within 5 % (and
// half a pixel) of the other's; a line type serves every run it fits.
bool samePattern(const std::vector<double>& a, const std::vector<double>& b);

}  // namespace rl::layers
