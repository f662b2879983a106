#pragma once
// What the ink around a centre line says about the stroke: how wide it is,
// and how far it runs on past the end of the thinned line.
#include <cmath>

#include "trace/bit_raster.h"
#include "trace/pixel_paths.h"
#include "trace/plane.h"

namespace rl::centerline {

// Distances are looked for up to this far; a pixel deeper in ink reports it.
inline constexpr int kWidthReach = 24;

// The distance from pixel p to the centre of the nearest paper pixel.
double distanceToPaper(const BitRaster& ink, Pixel p);

// The width of a stroke whose centre line passes through p: 2 (d − ½), so that
// an exactly drawn stroke of width w, whose ink lies within w/2 of its centre
// line, measures w on average.
double strokeWidthAt(const BitRaster& ink, Pixel p);

// The stroke through ink pixel p running along `direction`, seen through
// the run of ink across it by column or by row, whichever is nearer across:
// the run's middle lies on the centre line (to a quarter pixel on average),
// and a stroke of width w at angle θ to the rows has runs of w / cos θ
// pixels a column on average.
struct Across {
  Vec2 centre;
  double width = 0.0;
};
Across acrossStroke(const BitRaster& ink, Pixel p, Vec2 direction);

// Whether there is ink at or within half a pixel across `direction` of a
// point, in any mask with at(x, y).
template <typename Mask>
bool inkNear(const Mask& ink, Vec2 at, Vec2 direction) {
  const Vec2 n = 0.5 * normalOf(direction);
  for (const Vec2 q : {at, at + n, at - n})
    if (ink.at(static_cast<std::int32_t>(std::floor(q.x + 0.5)),
               static_cast<std::int32_t>(std::floor(q.y + 0.5))))
      return true;
  return false;
}

// How far ink goes on from `from` along the unit `direction`, up to `limit`:
// the distance to the far edge of the last pixel in ink, to 1/16 px. Samples
// fall between pixel edges, so that from a pixel's centre a run measures the
// same either way along a row or column.
double inkRunAlong(const BitRaster& ink, Vec2 from, Vec2 direction, double limit);

}  // namespace rl::centerline
