#include "trace/chain_shape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "trace/curve_fit.h"
#include "trace/dots.h"
#include "trace/plane.h"
#include "trace/simplify.h"
#include "trace/stroke_width.h"

namespace rl::centerline {
namespace {

// A fit may stray this much further than the tolerance from the skeleton
// pixels, which themselves stray up to half a pixel from the true centre.
constexpr double kPixelSlack = 0.5;
constexpr std::size_t kWidthSamples = 256;
// Points either side that give the local direction for a width sample.
constexpr int kDirectionSpan = 3;

Pixel nearestPixel(Vec2 p) {
  return {static_cast<std::int32_t>(std::floor(p.x + 0.5)), static_cast<std::int32_t>(std::floor(p.y + 0.5))};
}

bool nearJunction(const ChainPoints& chain, std::size_t i, std::size_t within) {
  const auto after = std::lower_bound(chain.junctions.begin(), chain.junctions.end(), i);
  if (after != chain.junctions.end() && *after - i <= within) return true;
  return after != chain.junctions.begin() && i - *(after - 1) <= within;
}

double pathLength(const std::vector<Vec2>& points) {
  double total = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) total += distance(points[i - 1], points[i]);
  return total;
}

// Points away from junctions (within a width) and free ends (within half a
// width), where thinning bends the centre line; all when too few are left.
std::vector<Vec2> firmPoints(const ChainPoints& chain, double width) {
  const std::size_t n = chain.points.size();
  std::vector<bool> firm(n, true);
  const auto reach = static_cast<std::ptrdiff_t>(std::ceil(width));
  const auto soften = [&](std::ptrdiff_t centre, std::ptrdiff_t radius) {
    for (std::ptrdiff_t k = centre - radius; k <= centre + radius; ++k) {
      std::ptrdiff_t i = k;
      if (chain.closed)
        i = ((k % static_cast<std::ptrdiff_t>(n)) + static_cast<std::ptrdiff_t>(n)) %
            static_cast<std::ptrdiff_t>(n);
      if (i >= 0 && i < static_cast<std::ptrdiff_t>(n)) firm[static_cast<std::size_t>(i)] = false;
    }
  };
  for (const std::size_t j : chain.junctions) soften(static_cast<std::ptrdiff_t>(j), reach);
  if (!chain.closed) {
    if (chain.startEnd == ChainEnd::Free) soften(0, reach / 2);
    if (chain.endEnd == ChainEnd::Free) soften(static_cast<std::ptrdiff_t>(n) - 1, reach / 2);
  }
  std::vector<Vec2> kept;
  for (std::size_t i = 0; i < n; ++i)
    if (firm[i]) kept.push_back(chain.points[i]);
  if (kept.size() < std::max<std::size_t>(3, n / 3)) return chain.points;
  return kept;
}

// How far past the end of the thinned line the stroke's centre runs on: the
// ink of an end reaches half the width past it.
double endExtension(double inkRun, double width) { return std::max(0.0, inkRun - 0.5 * width); }

Entity lineFrom(const ChainPoints& chain, const LineFit& fit, double width, const BitRaster& ink) {
  Vec2 direction = fit.direction;
  const Vec2 first = chain.points.front(), last = chain.points.back();
  if (dot(last - first, direction) < 0.0) direction = -1.0 * direction;
  double t0 = dot(first - fit.centre, direction), t1 = dot(last - fit.centre, direction);
  const double reach = width + 3.0;
  if (chain.startEnd == ChainEnd::Free)
    t0 -= endExtension(inkRunAlong(ink, fit.centre + t0 * direction, -1.0 * direction, reach), width);
  if (chain.endEnd == ChainEnd::Free)
    t1 += endExtension(inkRunAlong(ink, fit.centre + t1 * direction, direction, reach), width);
  return LineEntity{fit.centre + t0 * direction, fit.centre + t1 * direction, width};
}

// How far ink runs on around a circle from angle `from`, turning by `turn`
// (±1), in half-pixel steps up to `limit`.
double inkRunAround(const BitRaster& ink, const CircleFit& circle, double from, double turn, double limit) {
  double last = 0.0;
  for (double s = 0.5; s <= limit; s += 0.5) {
    const double a = from + turn * s / circle.radius;
    const Vec2 tangent{-std::sin(a), std::cos(a)};
    if (!inkNear(ink, circle.centre + circle.radius * Vec2{std::cos(a), std::sin(a)}, tangent)) break;
    last = s;
  }
  return last;
}

Entity arcFrom(const ChainPoints& chain, const CircleFit& circle, double width, const BitRaster& ink) {
  if (chain.closed) return CircleEntity{circle.centre, circle.radius, width};
  const Vec2 first = chain.points.front() - circle.centre;
  double start = std::atan2(first.y, first.x);
  double sweep = sweptAngle(chain.points, circle.centre);
  const double turn = sweep < 0.0 ? -1.0 : 1.0;
  const double reach = width + 3.0;
  if (chain.startEnd == ChainEnd::Free) {
    const double grow = endExtension(inkRunAround(ink, circle, start, -turn, reach), width) / circle.radius;
    start -= turn * grow;
    sweep += turn * grow;
  }
  if (chain.endEnd == ChainEnd::Free)
    sweep +=
        turn * endExtension(inkRunAround(ink, circle, start + sweep, turn, reach), width) / circle.radius;
  if (std::abs(sweep) >= 2.0 * kPi - 1e-6) return CircleEntity{circle.centre, circle.radius, width};
  return ArcEntity{circle.centre, circle.radius, wrapAngle(start), sweep, width};
}

Entity polylineFrom(const ChainPoints& chain, double width, const BitRaster& ink) {
  const double tolerance = centreTolerance(width);
  PolylineEntity polyline;
  polyline.width = width;
  polyline.closed = chain.closed;
  const auto kept =
      chain.closed ? simplifyRing(chain.points, tolerance) : simplifyPath(chain.points, tolerance);
  for (const std::size_t i : kept) polyline.vertices.push_back({chain.points[i], 0.0});
  if (!chain.closed && polyline.vertices.size() >= 2) {
    auto& v = polyline.vertices;
    const double reach = width + 3.0;
    if (chain.startEnd == ChainEnd::Free) {
      const Vec2 out = unit(v[0].at - v[1].at);
      v[0].at = v[0].at + endExtension(inkRunAlong(ink, v[0].at, out, reach), width) * out;
    }
    if (chain.endEnd == ChainEnd::Free) {
      const std::size_t k = v.size() - 1;
      const Vec2 out = unit(v[k].at - v[k - 1].at);
      v[k].at = v[k].at + endExtension(inkRunAlong(ink, v[k].at, out, reach), width) * out;
    }
  }
  return polyline;
}

}  // namespace

double centreTolerance(double width) { return std::max(1.0, width / 4.0); }

double chainWidth(const ChainPoints& chain, const BitRaster& ink) {
  const std::size_t n = chain.points.size();
  const std::size_t step = std::max<std::size_t>(1, n / kWidthSamples);
  const auto span = static_cast<std::size_t>(kDirectionSpan);
  std::vector<double> widths;
  for (std::size_t i = 0; i < n; i += step) {
    if (nearJunction(chain, i, span + 2)) continue;
    const std::size_t a = i >= span ? i - span : 0, b = std::min(n - 1, i + span);
    if (a == b) continue;
    widths.push_back(widthAcross(ink, nearestPixel(chain.points[i]), chain.points[b] - chain.points[a]));
  }
  if (widths.empty()) return std::max(1.0, strokeWidthAt(ink, nearestPixel(chain.points[n / 2])));
  // The mean of the middle half: runs through a crossing stroke stay out.
  std::sort(widths.begin(), widths.end());
  const std::size_t from = widths.size() / 4, to = widths.size() - widths.size() / 4;
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += widths[i];
  return std::max(1.0, sum / static_cast<double>(to - from));
}

Entity shapeChain(const ChainPoints& chain, const BitRaster& ink) {
  const double width = chainWidth(chain, ink);
  const double length = pathLength(chain.points);
  const bool bothFree = chain.startEnd == ChainEnd::Free && chain.endEnd == ChainEnd::Free;
  const Pixel middle = nearestPixel(chain.points[chain.points.size() / 2]);
  if (chain.points.size() < 2 || (chain.closed && length < kPi * width)) return dotAt(ink, middle);
  if (!chain.closed && bothFree && length <= 2.0 * width + 2.0) {
    if (auto point = roundDotAt(ink, middle)) return *point;
  }

  const double tolerance = centreTolerance(width) + kPixelSlack;
  const std::vector<Vec2> firm = firmPoints(chain, width);
  if (!chain.closed) {
    const LineFit line = fitLine(firm);
    if (line.maxDeviation <= tolerance) return lineFrom(chain, line, width, ink);
  }
  const CircleFit circle = fitCircle(firm);
  if (circle.valid && circle.maxDeviation <= tolerance && circle.radius <= 1e6)
    return arcFrom(chain, circle, width, ink);
  return polylineFrom(chain, width, ink);
}

}  // namespace rl::centerline
