#include "trace/stroke_bridges.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include "trace/chain_shape.h"
#include "trace/curve_fit.h"
#include "trace/plane.h"

namespace rl::centerline {
namespace {

using Bridges = TraceParameters::Bridges;

// Widths beyond widestBridged do not break in scans; their reach stays bounded.
double bridgeWidth(const FragmentTips& a, const FragmentTips& b, const Bridges& bridges) {
  return std::min(bridges.widestBridged, std::max(a.width, b.width));
}

// The widest gap of ink bridged, between the pixels either side of it, with
// a pixel's rounding ...
double plainGap(double width) { return std::max(2.0, width) + 0.9; }
// ... and, as a scan's blur spreads a faint stroke's darkness across it so
// that it breaks over more, a faint stroke's (bridges.faintGap wider).
double widestGap(double width, const Bridges& bridges) {
  return plainGap(width) + (width <= bridges.widestFaint ? bridges.faintGap : 0.0);
}
// Ends' points lie further apart by the ink past them, at most w + 3 each.
double reachOf(double width, const Bridges& bridges) {
  return plainGap(width) + bridges.faintGap + 1.0 + 2.0 * (width + 3.0);
}

Vec2 endAt(const FragmentTips& f, int side) { return side == 0 ? f.start : f.end; }
Vec2 outwardAt(const FragmentTips& f, int side) { return side == 0 ? f.startOutward : f.endOutward; }
double inkAt(const FragmentTips& f, int side) { return side == 0 ? f.startInk : f.endInk; }
bool freeAt(const FragmentTips& f, int side) { return side == 0 ? f.startFree : f.endFree; }

// Rows and columns of cells from 0 (ends lie on the sheet).
std::int64_t cellKey(std::int64_t cx, std::int64_t cy) { return (cy << 32) | cx; }
std::int64_t cellOf(double v, double cell) { return static_cast<std::int64_t>(std::floor(v / cell)); }

struct Candidate {
  double score;
  double gap;
  std::int32_t a;
  std::int32_t b;
};

bool alike(double a, double b, double spread) { return std::abs(a - b) <= spread * std::max(a, b); }

// Fragments between two of their like across like gaps: the dashes of a
// dashed line, by the nearest candidate at either end.
std::vector<bool> findDashes(const std::vector<FragmentTips>& tips, const std::vector<Candidate>& candidates,
                             const Bridges& bridges) {
  std::vector<const Candidate*> best(2 * tips.size(), nullptr);
  for (const Candidate& c : candidates)
    for (const std::int32_t e : {c.a, c.b})
      if (!best[e] || c.score < best[e]->score) best[e] = &c;
  std::vector<bool> dash(tips.size(), false);
  for (std::size_t f = 0; f < tips.size(); ++f) {
    const Candidate *before = best[2 * f], *after = best[2 * f + 1];
    if (!tips[f].directed || !before || !after ||
        std::abs(before->gap - after->gap) > bridges.dashGapSpread ||
        (std::min(before->gap, after->gap) < bridges.narrowestDashGap &&
         tips[f].width < bridges.widestAliased))
      continue;
    const auto other = [&](const Candidate* c, std::size_t end) {
      return (c->a == static_cast<std::int32_t>(end) ? c->b : c->a) / 2;
    };
    // A dash lies between two others: a ring broken once faces only itself.
    const auto self = static_cast<std::int32_t>(f);
    if (other(before, 2 * f) == self || other(after, 2 * f + 1) == self) continue;
    const double l = tips[f].length;
    const double spread = bridges.dashLengthSpread;
    if (alike(l, tips[other(before, 2 * f)].length, spread) &&
        alike(l, tips[other(after, 2 * f + 1)].length, spread))
      dash[f] = true;
  }
  return dash;
}

// Whether the far point lies ahead of a directed end, near its ray (a
// pixel's rounding, the wobble of a wider stroke's thinned line and the
// error of a direction taken over a few pixels); how far off.
bool ahead(Vec2 from, Vec2 outward, Vec2 to, double width, const Bridges& bridges, double& lateral) {
  const Vec2 d = to - from;
  if (dot(outward, d) <= 0.0) return false;
  lateral = std::max(lateral, std::abs(cross(outward, d)));
  return lateral <=
         bridges.lateralSlack + bridges.lateralPerWidth * (width - 1.0) + bridges.lateralPerPixel * length(d);
}

std::optional<Candidate> bridgeCandidate(const std::vector<FragmentTips>& tips, std::int32_t a,
                                         std::int32_t b, const Bridges& bridges) {
  const FragmentTips &fa = tips[a / 2], &fb = tips[b / 2];
  if (!fa.directed && !fb.directed) return std::nullopt;
  if (a / 2 == b / 2 && !fa.directed) return std::nullopt;
  const Vec2 pa = endAt(fa, a % 2), pb = endAt(fb, b % 2);
  const double d = distance(pa, pb);
  // Less the pixel either side, as long along the bridge as a slant makes it.
  const Vec2 u = d > 0.0 ? (1.0 / d) * (pb - pa) : Vec2{1.0, 0.0};
  const double pixel = 1.0 / std::max(std::abs(u.x), std::abs(u.y));
  const double gap = d - inkAt(fa, a % 2) - inkAt(fb, b % 2) - pixel;
  const double width = bridgeWidth(fa, fb, bridges);
  if (d < 1.0 || gap > widestGap(width, bridges)) return std::nullopt;
  // Two dashes of one length across a gap only a faint stroke's breaks
  // reach: a dashed line's end, whose other gaps may measure wider.
  if (gap > plainGap(width) && fa.directed && fb.directed &&
      alike(fa.length, fb.length, bridges.dashLengthSpread))
    return std::nullopt;
  double lateral = 0.0;
  if (fa.directed && !ahead(pa, outwardAt(fa, a % 2), pb, width, bridges, lateral)) return std::nullopt;
  if (fb.directed && !ahead(pb, outwardAt(fb, b % 2), pa, width, bridges, lateral)) return std::nullopt;
  if (fa.directed && fb.directed && dot(outwardAt(fa, a % 2), outwardAt(fb, b % 2)) > -bridges.facingCosine)
    return std::nullopt;
  return Candidate{d + 2.0 * lateral, gap, a, b};
}

void strided(std::vector<Vec2>& points, std::size_t most, std::vector<Vec2>& into) {
  const std::size_t stride = std::max<std::size_t>(1, points.size() / most);
  for (std::size_t i = 0; i < points.size(); i += stride) into.push_back(points[i]);
  if (!points.empty() && (points.size() - 1) % stride != 0) into.push_back(points.back());
}

// The two fragments on one line or one circle, within the shaping's tolerance.
bool continueOneAnother(const std::vector<FragmentTips>& tips, std::int32_t a, std::int32_t b,
                        const FragmentPoints& pointsOf, const TraceParameters& parameters,
                        std::vector<Vec2>& points, std::vector<Vec2>& fit) {
  const Bridges& bridges = parameters.bridges;
  const double width = bridgeWidth(tips[a / 2], tips[b / 2], bridges);
  const double tolerance = centreTolerance(width) + bridges.pixelSlack;
  if (tips[a / 2].length < bridges.directedLength) std::swap(a, b);
  fit.clear();
  pointsOf(a / 2, points);
  strided(points, bridges.fitPoints, fit);
  if (a / 2 == b / 2) {
    const CircleFit circle = fitCircle(fit, parameters.circles);
    const double gap = distance(tips[a / 2].start, tips[a / 2].end);
    return circle.valid && circle.maxDeviation <= tolerance &&
           gap <= bridges.closingGapOverRadius * circle.radius;
  }
  if (tips[b / 2].length < bridges.directedLength) {
    // A speck or a sliver says nothing of the stroke's course: it lies on
    // the line or circle of the fragment it continues, or short ones meet.
    if (tips[a / 2].length < bridges.directedLength) return true;
    const LineFit line = fitLine(fit);
    const CircleFit circle = fitCircle(fit, parameters.circles);
    const bool lineFits = line.maxDeviation <= tolerance;
    const bool circleFits = circle.valid && circle.maxDeviation <= tolerance;
    pointsOf(b / 2, points);
    const auto within = [&](auto off) {
      return std::all_of(points.begin(), points.end(), [&](Vec2 p) { return off(p) <= tolerance; });
    };
    return (lineFits && within([&](Vec2 p) { return std::abs(cross(line.direction, p - line.centre)); })) ||
           (circleFits &&
            within([&](Vec2 p) { return std::abs(distance(p, circle.centre) - circle.radius); }));
  }
  pointsOf(b / 2, points);
  strided(points, bridges.fitPoints, fit);
  if (fitLine(fit).maxDeviation <= tolerance) return true;
  const CircleFit circle = fitCircle(fit, parameters.circles);
  return circle.valid && circle.maxDeviation <= tolerance && circle.radius >= width;
}

}  // namespace

std::vector<std::int32_t> bridgeFragments(std::vector<FragmentTips>& tips, const FragmentPoints& pointsOf,
                                          const TraceParameters& parameters) {
  const Bridges& bridges = parameters.bridges;
  const auto ends = static_cast<std::int32_t>(2 * tips.size());
  std::vector<std::int32_t> partner(static_cast<std::size_t>(ends), kNoBridge);
  std::vector<std::pair<std::int64_t, std::int32_t>> cells;
  for (std::int32_t e = 0; e < ends; ++e) {
    const FragmentTips& f = tips[e / 2];
    if (!freeAt(f, e % 2)) continue;
    const Vec2 p = endAt(f, e % 2);
    cells.push_back({cellKey(cellOf(p.x, bridges.cell), cellOf(p.y, bridges.cell)), e});
  }
  std::sort(cells.begin(), cells.end());

  double widest = 1.0;
  for (const FragmentTips& f : tips) widest = std::max(widest, std::min(bridges.widestBridged, f.width));
  const auto reachCells = static_cast<std::int64_t>(std::ceil(reachOf(widest, bridges) / bridges.cell));
  std::vector<Candidate> candidates;
  std::vector<Vec2> points, fit;
  std::vector<bool> dashes;
  // Fragments given a direction in the last round: only their bridges are
  // new. A bridge has a directed end, which looks for it.
  std::vector<bool> changed(tips.size(), true);
  const auto searching = [&](std::int32_t end) { return changed[end / 2] && tips[end / 2].directed; };
  // Each round may give specks bridged on a direction, and so bridges onwards.
  for (int round = 0; round < bridges.rounds; ++round) {
    candidates.clear();
    for (const auto& [key, a] : cells) {
      if (partner[a] != kNoBridge || !searching(a)) continue;
      const Vec2 p = endAt(tips[a / 2], a % 2);
      const std::int64_t cx = cellOf(p.x, bridges.cell), cy = cellOf(p.y, bridges.cell);
      // Cells sort by row, then column: a row's span of cells is one run.
      for (std::int64_t y = std::max<std::int64_t>(0, cy - reachCells); y <= cy + reachCells; ++y) {
        const std::int64_t last = cellKey(std::max<std::int64_t>(0, cx + reachCells), y);
        auto it = std::lower_bound(cells.begin(), cells.end(),
                                   std::pair{cellKey(std::max<std::int64_t>(0, cx - reachCells), y), 0});
        for (; it != cells.end() && it->first <= last; ++it) {
          const std::int32_t b = it->second;
          // Each pair once: by its lower end when both ends search.
          if (b == a || partner[b] != kNoBridge || (b < a && searching(b))) continue;
          if (const auto c = bridgeCandidate(tips, std::min(a, b), std::max(a, b), bridges))
            candidates.push_back(*c);
        }
      }
    }
    std::fill(changed.begin(), changed.end(), false);
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
      return std::tie(x.score, x.a, x.b) < std::tie(y.score, y.a, y.b);
    });
    if (round == 0) dashes = findDashes(tips, candidates, bridges);
    bool directedAny = false;
    for (const Candidate& c : candidates) {
      if (partner[c.a] != kNoBridge || partner[c.b] != kNoBridge) continue;
      if (dashes[c.a / 2] || dashes[c.b / 2]) continue;
      if (!continueOneAnother(tips, c.a, c.b, pointsOf, parameters, points, fit)) continue;
      partner[c.a] = c.b;
      partner[c.b] = c.a;
      for (const auto& [near, far] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
        FragmentTips& f = tips[near / 2];
        if (f.directed) continue;
        // The stroke goes on the way it came.
        const Vec2 on = outwardAt(tips[far / 2], far % 2);
        (near % 2 == 0 ? f.startOutward : f.endOutward) = -1.0 * on;
        (near % 2 == 0 ? f.endOutward : f.startOutward) = on;
        f.directed = directedAny = true;
        changed[near / 2] = true;
      }
    }
    if (!directedAny) break;
  }
  return partner;
}

}  // namespace rl::centerline
