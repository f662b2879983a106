#include "trace/fill_outlines.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "trace/curve_fit.h"
#include "trace/outline.h"
#include "trace/plane.h"
#include "trace/simplify.h"
#include "trace/stroke_width.h"

namespace rl::centerline {
namespace {

// Whether paper (neither fill nor stroke) lies nearer to pixel p's centre than `reach`.
bool paperWithin(const BitRaster& fills, const BitRaster& strokes, Pixel p, double reach) {
  const auto r = static_cast<std::int32_t>(std::ceil(reach));
  for (std::int32_t dy = -r; dy <= r; ++dy)
    for (std::int32_t dx = -r; dx <= r; ++dx)
      if (dx * dx + dy * dy < reach * reach && !fills.at(p.x + dx, p.y + dy) &&
          !strokes.at(p.x + dx, p.y + dy))
        return true;
  return false;
}

// Positive for an outer ring (ink on its right, y down), negative for a hole's.
double ringArea(const std::vector<Vec2>& ring) {
  double twice = 0.0;
  for (std::size_t i = 0; i < ring.size(); ++i) twice += cross(ring[i], ring[(i + 1) % ring.size()]);
  return 0.5 * twice;
}

// The outlines' shaping, by the record's tunables.
class RingShaper {
 public:
  explicit RingShaper(const TraceParameters& parameters) : p_(parameters), o_(parameters.outlines) {}

  // The staircase of a slanted edge, evened out over a few pixel edges.
  std::vector<Vec2> smoothRing(const std::vector<Vec2>& ring) const {
    const std::size_t n = ring.size();
    if (n < 2 * o_.smoothing + 1) return ring;
    std::vector<Vec2> smooth(n);
    for (std::size_t i = 0; i < n; ++i) {
      Vec2 sum;
      for (std::size_t k = n - o_.smoothing; k <= n + o_.smoothing; ++k) {
        sum.x += ring[(i + k) % n].x;
        sum.y += ring[(i + k) % n].y;
      }
      smooth[i] = {sum.x / static_cast<double>(2 * o_.smoothing + 1),
                   sum.y / static_cast<double>(2 * o_.smoothing + 1)};
    }
    return smooth;
  }

  std::optional<Entity> outlineOf(const std::vector<Vec2>& ring) const {
    PolylineEntity outline;
    outline.closed = true;
    for (const std::size_t i : simplifyRing(ring, o_.tolerance, p_.simplify))
      outline.vertices.push_back({ring[i], 0.0});
    if (outline.vertices.size() < 2) return std::nullopt;
    return outline;
  }

  // The width of the strokes leaving the ring, where ink runs on out of the
  // fill for `reach` px: at that depth, twice the deepest pixel's distance to
  // paper across each such run of ring points; the median of them. None where
  // no stroke leaves.
  std::optional<double> penLeaving(const std::vector<Vec2>& ring, const BitRaster& strokes, int reach) const {
    const std::size_t n = ring.size();
    std::vector<double> depth(n, 0.0);  // at `reach` out, distance to paper; 0 for none leaving
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 out = -1.0 * normalOf(unit(ring[(i + o_.smoothing) % n] - ring[(i + n - o_.smoothing) % n]));
      Pixel at{};
      int t = 1;
      for (; t <= reach; ++t) {
        const Vec2 q = ring[i] + (t - 0.5) * out;
        at = nearestPixel(q);
        if (!strokes.at(at.x, at.y)) break;
      }
      if (t > reach) depth[i] = distanceToPaper(strokes, at);
    }
    // Runs from a point that follows one not leaving, so that none is cut at index 0.
    const auto start = static_cast<std::size_t>(std::find(depth.begin(), depth.end(), 0.0) - depth.begin());
    if (start == n) return std::nullopt;
    std::vector<double> widths;
    for (std::size_t k = 1; k <= n; ++k) {
      const std::size_t i = (start + k) % n;
      if (depth[i] == 0.0) continue;
      double deepest = depth[i];
      for (; k < n && depth[(start + k + 1) % n] != 0.0; ++k)
        deepest = std::max(deepest, depth[(start + k + 1) % n]);
      widths.push_back(2.0 * (deepest - 0.5));
    }
    if (widths.empty()) return std::nullopt;
    std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
    return widths[widths.size() / 2];
  }

  // The mean width of the strokes with ink near the ring: a stroke w px wide
  // has its pixels' distances to paper spread evenly from 1 to about w / 2 + ½.
  std::optional<double> penWithin(const std::vector<Vec2>& ring, const BitRaster& strokes, int margin) const {
    double x0 = ring[0].x, y0 = ring[0].y, x1 = x0, y1 = y0;
    for (const Vec2 p : ring) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    const auto left = std::max<std::int32_t>(0, static_cast<std::int32_t>(x0) - margin);
    const auto top = std::max<std::int32_t>(0, static_cast<std::int32_t>(y0) - margin);
    const auto right =
        std::min<std::int32_t>(strokes.width() - 1, static_cast<std::int32_t>(x1) + margin + 1);
    const auto bottom =
        std::min<std::int32_t>(strokes.height() - 1, static_cast<std::int32_t>(y1) + margin + 1);
    const std::int64_t area = std::int64_t{right - left + 1} * (bottom - top + 1);
    const auto step = static_cast<std::int32_t>(
        std::max(1.0, std::ceil(std::sqrt(static_cast<double>(area) / o_.penSamples))));
    double sum = 0.0;
    std::int64_t count = 0;
    for (std::int32_t y = top; y <= bottom; y += step)
      for (std::int32_t x = left; x <= right; x += step)
        if (strokes.at(x, y)) {
          sum += distanceToPaper(strokes, {x, y});
          ++count;
        }
    if (count < o_.leastPenSamples) return std::nullopt;
    return std::max(1.0, 4.0 * (sum / static_cast<double>(count) - 0.5));
  }

  // Whether the ring is a circle: a solid round dot, the inside of a drawn circle filled.
  bool isRound(const std::vector<Vec2>& ring) const {
    const CircleFit fit = fitCircle(ring, p_.circles, false);
    return fit.valid && fit.maxDeviation <= o_.roundDotDeviation;
  }

  // The pen of the fill's symbol, from the strokes round it when a stroke
  // leaves it or it is a round dot (then from farther strokes too);
  // nothing for a dot with no stroke near, or any other fill no stroke
  // leaves, which is as likely a fill of its own, unbounded.
  std::optional<double> fillPen(const std::vector<Vec2>& ring, const BitRaster& strokes, int reach) const {
    if (const auto leaving = penLeaving(ring, strokes, reach)) {
      if (const auto pen = penWithin(ring, strokes, o_.penReaches * reach)) return pen;
      return leaving;
    }
    if (!isRound(ring)) return std::nullopt;
    for (const int reaches : {o_.penReaches, o_.dotPenReaches})
      if (const auto pen = penWithin(ring, strokes, reaches * reach)) return pen;
    return std::nullopt;
  }

  // The ring moved `by` px into the ink (on its right), the points that would
  // come nearer than that to the fill's edge — where the fill is too thin, or
  // in the swallowtail of an inner corner — left out. Empty when too few stay,
  // or when the ring has a sharp outer corner: a stroke bounding a fill rounds
  // every outer corner of its ink to its half width, so such a corner is the
  // fill's own edge, bare, and the ring is already where the fill is.
  std::vector<Vec2> insetRing(const std::vector<Vec2>& ring, const BitRaster& fills, const BitRaster& strokes,
                              double by) const {
    const std::size_t n = ring.size();
    std::vector<Vec2> inset;
    if (n < 2 * o_.smoothing + 1) return inset;
    const auto span = static_cast<std::size_t>(std::ceil(by)) + 1;
    std::size_t sharp = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Vec2 along = ring[(i + o_.smoothing) % n] - ring[(i + n - o_.smoothing) % n];
      const Vec2 q = ring[i] + by * normalOf(unit(along));
      const Pixel at = nearestPixel(q);
      // Paper, not a stroke leaving the fill, as near as a pixel's rounding allows.
      if (fills.at(at.x, at.y) && !paperWithin(fills, strokes, at, by - 0.5)) {
        inset.push_back(q);
        continue;
      }
      // Turning towards the ink: an outer corner.
      const Vec2 before = ring[i] - ring[(i + n - span % n) % n], after = ring[(i + span) % n] - ring[i];
      if (cross(before, after) > 0.0) ++sharp;
    }
    if (static_cast<double>(sharp) >= o_.sharpCornerPoints * std::max(1.0, by) ||
        static_cast<double>(inset.size()) < o_.leastInsetShare * static_cast<double>(n))
      inset.clear();
    return inset;
  }

 private:
  const TraceParameters& p_;
  const TraceParameters::Outlines& o_;
};

}  // namespace

std::vector<Entity> fillOutlines(const BitRaster& fills, const BitRaster& strokes, int reach, TraceGate& gate,
                                 std::int64_t progressBase, const TraceParameters& parameters) {
  const RingShaper shaper(parameters);
  std::vector<Entity> out;
  for (const auto& edges : traceOutlines(fills, gate, progressBase)) {
    const std::vector<Vec2> ring = shaper.smoothRing(edges);
    // A hole's edge is as often the paper a hatch leaves inside its bounding
    // stroke as that stroke's inner edge: it stays where the ink ends.
    std::vector<Vec2> inset;
    if (ringArea(ring) > 0.0)
      if (const auto pen = shaper.fillPen(ring, strokes, reach))
        inset = shaper.insetRing(ring, fills, strokes, 0.5 * *pen);
    if (auto outline = shaper.outlineOf(inset.empty() ? ring : inset)) out.push_back(std::move(*outline));
  }
  return out;
}

std::vector<Entity> edgeOutlines(const BitRaster& mask, TraceGate& gate, std::int64_t progressBase,
                                 const TraceParameters& parameters) {
  const RingShaper shaper(parameters);
  std::vector<Entity> out;
  for (const auto& edges : traceOutlines(mask, gate, progressBase))
    if (auto outline = shaper.outlineOf(shaper.smoothRing(edges))) out.push_back(std::move(*outline));
  return out;
}

}  // namespace rl::centerline
