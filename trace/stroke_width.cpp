#include "trace/stroke_width.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "trace/plane.h"

namespace rl::centerline {
namespace {

struct Offset {
  std::int32_t dx;
  std::int32_t dy;
  std::int32_t squared;
};

// Every offset within kWidthReach, nearest first.
std::vector<Offset> offsetsByDistance() {
  std::vector<Offset> offsets;
  for (int dy = -kWidthReach; dy <= kWidthReach; ++dy)
    for (int dx = -kWidthReach; dx <= kWidthReach; ++dx)
      if (dx * dx + dy * dy <= kWidthReach * kWidthReach && (dx != 0 || dy != 0))
        offsets.push_back({dx, dy, dx * dx + dy * dy});
  std::stable_sort(offsets.begin(), offsets.end(),
                   [](const Offset& a, const Offset& b) { return a.squared < b.squared; });
  return offsets;
}

}  // namespace

double distanceToPaper(const BitRaster& ink, Pixel p) {
  // Built on the first call and shared by later ones. The order lets the search stop at the first
  // paper pixel.
  static const std::vector<Offset> offsets = offsetsByDistance();
  for (const Offset& o : offsets)
    if (!ink.at(p.x + o.dx, p.y + o.dy)) return std::sqrt(static_cast<double>(o.squared));
  return kWidthReach;
}

// In a level bar three pixels thick, the middle pixel has paper 2 away, giving 2 × (2 − 0.5) = 3.
// With the reach of 24, no result exceeds 47.
double strokeWidthAt(const BitRaster& ink, Pixel p) { return 2.0 * (distanceToPaper(ink, p) - 0.5); }

Across acrossStroke(const BitRaster& ink, Pixel p, Vec2 direction) {
  const Vec2 d = unit(direction);
  const bool byColumn = std::abs(d.x) >= std::abs(d.y);
  const std::int32_t sx = byColumn ? 0 : 1, sy = byColumn ? 1 : 0;
  int after = 0, before = 0;
  while (after < kWidthReach && ink.at(p.x + (after + 1) * sx, p.y + (after + 1) * sy)) ++after;
  while (before < kWidthReach && ink.at(p.x - (before + 1) * sx, p.y - (before + 1) * sy)) ++before;
  // With 3 ink pixels after p and 1 before, the centre moves by 1 and the run is 5 long, p
  // included.
  const double shift = 0.5 * (after - before);
  return {{p.x + shift * sx, p.y + shift * sy},
          (after + before + 1) * (byColumn ? std::abs(d.x) : std::abs(d.y))};
}

double inkRunAlong(const BitRaster& ink, Vec2 from, Vec2 direction, double limit) {
  constexpr double kStep = 0.125;
  double last = 0.0;
  for (double t = 0.5 * kStep; t <= limit; t += kStep) {
    if (!inkNear(ink, from + t * direction, direction)) break;
    last = t + 0.5 * kStep;
  }
  return last;
}

}  // namespace rl::centerline
