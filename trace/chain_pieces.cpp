#include "trace/chain_pieces.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "trace/curve_fit.h"
#include "trace/plane.h"

namespace rl::centerline {
namespace {

// A fit of a long range looks at about this many of its samples.
constexpr std::size_t kFitSamples = 512;
// A split may move this many samples either way to where the two fits
// together stray least, judged on this many samples either side.
constexpr std::ptrdiff_t kShiftReach = 24;
constexpr std::ptrdiff_t kShiftWindow = 96;
// Stretches this many widths long (and a pixel, over the sine of half the
// corner's opening) may be a cut corner, when the pieces either side turn
// by 30° or more and meet within a few cuts.
constexpr double kCornerCut = 1.0;
constexpr double kCornerTurnCosine = 0.866;
constexpr double kCornerReach = 3.0;
// The sharpest corner looked for: arms 30° apart (the sine of half that).
constexpr double kSharpestHalfOpening = 0.25;
// Arcs tighter than this many widths are thinning's doing, not the drawing's.
constexpr double kLeastRadiusWidths = 0.5;

struct RangeFit {
  bool ok = false;
  CurvePiece piece;
  double squares = 0.0;  // sum of squared distances of the fitted samples
};

std::vector<Vec2> intersections(const CurvePiece& p, const CurvePiece& q) {
  if (!p.arc && !q.arc) {
    const double turn = cross(p.direction, q.direction);
    if (std::abs(turn) < 1e-9) return {};
    return {p.centre + (cross(q.centre - p.centre, q.direction) / turn) * p.direction};
  }
  if (p.arc != q.arc) {
    const CurvePiece& line = p.arc ? q : p;
    const CurvePiece& arc = p.arc ? p : q;
    const Vec2 foot = line.centre + dot(arc.centre - line.centre, line.direction) * line.direction;
    const double off = distance(foot, arc.centre);
    if (off > arc.radius) return {};
    const double half = std::sqrt(arc.radius * arc.radius - off * off);
    return {foot + half * line.direction, foot - half * line.direction};
  }
  const double d = distance(p.centre, q.centre);
  if (d == 0.0 || d > p.radius + q.radius || d < std::abs(p.radius - q.radius)) return {};
  const double a = (p.radius * p.radius - q.radius * q.radius + d * d) / (2.0 * d);
  const double h = std::sqrt(std::max(0.0, p.radius * p.radius - a * a));
  const Vec2 toward = (1.0 / d) * (q.centre - p.centre);
  const Vec2 base = p.centre + a * toward;
  return {base + h * normalOf(toward), base - h * normalOf(toward)};
}

// Where two neighbouring pieces meet near `near`: their crossing nearest it
// within `reach`, else (they touch without crossing) midway between the
// nearest points of each.
std::optional<Vec2> crossingNear(const CurvePiece& p, const CurvePiece& q, Vec2 near, double reach) {
  std::optional<Vec2> best;
  for (const Vec2 x : intersections(p, q))
    if (distance(x, near) <= reach && (!best || distance(x, near) < distance(*best, near))) best = x;
  return best;
}

Vec2 meetingPoint(const CurvePiece& p, const CurvePiece& q, Vec2 near, double reach) {
  if (const auto x = crossingNear(p, q, near, reach)) return *x;
  return 0.5 * (projectOnto(p, near) + projectOnto(q, near));
}

double distanceTo(const CurvePiece& piece, Vec2 p) {
  if (piece.arc) return std::abs(distance(p, piece.centre) - piece.radius);
  return std::abs(cross(p - piece.centre, piece.direction));
}

// The points a fit looks at, and what it makes of them.
struct Track {
  std::span<const Vec2> points;
  const std::vector<bool>& firm;
};

// The best piece for points a..b of a track (about kFitSamples of a long
// range): fitted to the firm ones (all, when too few are), a line unless an
// arc turns far and fits clearly better; none when the firm points stray
// further than the tolerance, or the others further than half a width more.
RangeFit fitRange(const Track& track, std::size_t a, std::size_t b, double tolerance, double width,
                  std::vector<Vec2>& firm) {
  const std::size_t stride = std::max<std::size_t>(1, (b - a + 1) / kFitSamples);
  firm.clear();
  std::size_t all = 0;
  for (std::size_t i = a; i <= b; i += stride, ++all)
    if (track.firm[i]) firm.push_back(track.points[i]);
  if (firm.size() < std::max<std::size_t>(3, all / 3)) {
    firm.clear();
    for (std::size_t i = a; i <= b; i += stride) firm.push_back(track.points[i]);
  }
  if (firm.back() != track.points[b]) firm.push_back(track.points[b]);

  RangeFit result;
  const LineFit line = fitLine(firm);
  const bool lineOk = line.maxDeviation <= tolerance;
  CircleFit circle;
  if (firm.size() >= 3) circle = fitCircle(firm);
  const bool circleOk =
      circle.valid && circle.maxDeviation <= tolerance && circle.radius >= kLeastRadiusWidths * width;
  const double n = static_cast<double>(firm.size());
  const double sweep = circleOk ? sweptAngle(firm, circle.centre) : 0.0;
  const bool arcBetter = circleOk && std::abs(sweep) >= kMinArcSweepDegrees * kPi / 180.0 &&
                         circle.rms < kArcOverLine * line.rms;
  if (lineOk && !arcBetter) {
    result.ok = true;
    result.piece.centre = line.centre;
    result.piece.direction = line.direction;
    result.squares = line.rms * line.rms * n;
  } else if (circleOk) {
    result.ok = true;
    result.piece.arc = true;
    result.piece.centre = circle.centre;
    result.piece.radius = circle.radius;
    result.piece.sweep = sweep;
    result.squares = circle.rms * circle.rms * n;
  }
  if (!result.ok) return result;
  const double loose = tolerance + 0.5 * width;
  for (std::size_t i = a; i <= b; i += stride)
    if (distanceTo(result.piece, track.points[i]) > (track.firm[i] ? tolerance : loose)) return RangeFit{};
  return result;
}

class Splitter {
 public:
  Splitter(const Track& track, double tolerance, double width)
      : track_(track), samples_(track.points), tolerance_(tolerance), width_(width) {}

  // Inclusive sample ranges [breaks[k], breaks[k + 1]], neighbours sharing
  // their split sample: the fewest greedy pieces, cut corners merged, each
  // split moved to where the fits either side stray least, and neighbours
  // that one piece then fits merged.
  std::vector<std::size_t> split() {
    std::vector<std::size_t> breaks = greedy();
    mergeCutCorners(breaks);
    shiftSplits(breaks);
    mergeFitting(breaks);
    return breaks;
  }

  RangeFit fit(std::size_t a, std::size_t b) { return fitRange(track_, a, b, tolerance_, width_, buffer_); }

 private:
  // From each split, the longest range that fits: doubling, then halving.
  std::vector<std::size_t> greedy() {
    const std::size_t n = samples_.size();
    std::vector<std::size_t> breaks{0};
    std::size_t start = 0;
    while (start + 1 < n) {
      std::size_t good = start + 1, probe = start + 2;  // two samples always make a line
      while (probe < n && fit(start, probe).ok) {
        good = probe;
        probe = start + 2 * (probe - start);
      }
      std::size_t bad = std::min(probe, n);
      while (bad - good > 1) {
        const std::size_t mid = good + (bad - good) / 2;
        (fit(start, mid).ok ? good : bad) = mid;
      }
      breaks.push_back(good);
      start = good;
    }
    return breaks;
  }

  // A greedy piece runs on past the change as far as its fit allows; the
  // split goes where the two fits together stray least.
  void shiftSplits(std::vector<std::size_t>& breaks) {
    for (std::size_t k = 1; k + 1 < breaks.size(); ++k) {
      const auto a = static_cast<std::ptrdiff_t>(breaks[k - 1]), b = static_cast<std::ptrdiff_t>(breaks[k]),
                 c = static_cast<std::ptrdiff_t>(breaks[k + 1]);
      const std::ptrdiff_t from = std::max(a + 1, b - kShiftReach), to = std::min(c - 1, b + kShiftReach);
      const auto left = static_cast<std::size_t>(std::max(a, b - kShiftWindow));
      const auto right = static_cast<std::size_t>(std::min(c, b + kShiftWindow));
      double best = INFINITY;
      std::size_t at = breaks[k];
      for (std::ptrdiff_t s = from; s <= to; ++s) {
        const auto split = static_cast<std::size_t>(s);
        const RangeFit before = fit(left, split);
        if (!before.ok) continue;
        const RangeFit after = fit(split, right);
        if (!after.ok) continue;
        if (before.squares + after.squares < best) {
          best = before.squares + after.squares;
          at = split;
        }
      }
      breaks[k] = at;
    }
  }

  void mergeFitting(std::vector<std::size_t>& breaks) {
    for (std::size_t k = 1; k + 1 < breaks.size();) {
      if (fit(breaks[k - 1], breaks[k + 1]).ok)
        breaks.erase(breaks.begin() + static_cast<std::ptrdiff_t>(k));
      else
        ++k;
    }
  }

  double pathLength(std::size_t a, std::size_t b) const {
    double total = 0.0;
    for (std::size_t i = a; i < b; ++i) total += distance(samples_[i], samples_[i + 1]);
    return total;
  }

  // Thinning rounds a thick stroke's corner off into a short piece, the
  // longer the sharper the corner; it gives way to the point where the
  // pieces either side meet.
  void mergeCutCorners(std::vector<std::size_t>& breaks) {
    const double cut = kCornerCut * width_ + 1.0;
    for (std::size_t k = 1; k + 2 < breaks.size();) {
      const std::size_t a = breaks[k - 1], b = breaks[k], c = breaks[k + 1], d = breaks[k + 2];
      const double shortSide = pathLength(b, c);
      const double longest = cut / kSharpestHalfOpening;
      if (shortSide > longest || pathLength(a, b) <= shortSide || pathLength(c, d) <= shortSide) {
        ++k;
        continue;
      }
      const RangeFit before = fit(a, b), after = fit(c, d);
      const auto meet =
          crossingNear(before.piece, after.piece, samples_[(b + c) / 2], kCornerReach * longest);
      bool corner = false;
      if (meet) {
        const Vec2 back = samples_[a] - *meet, on = samples_[d] - *meet;
        const double opening = dot(back, on) / (length(back) * length(on));
        const double halfSine = std::sqrt(std::max(0.0, (1.0 - opening) / 2.0));
        const double allowed = cut / std::max(halfSine, kSharpestHalfOpening);
        corner = opening >= -kCornerTurnCosine && shortSide <= allowed &&
                 distance(*meet, samples_[b]) <= kCornerReach * allowed &&
                 distance(*meet, samples_[c]) <= kCornerReach * allowed;
      }
      if (!corner) {
        ++k;
        continue;
      }
      breaks[k] = (b + c) / 2;
      breaks.erase(breaks.begin() + static_cast<std::ptrdiff_t>(k + 1));
    }
  }

  const Track& track_;
  std::span<const Vec2> samples_;
  double tolerance_;
  double width_;
  std::vector<Vec2> buffer_;
};

// A piece's points in order, each marked firm or not.
struct Range {
  std::vector<Vec2> points;
  std::vector<bool> firm;
  RangeFit fit;
};

// A piece's final fit, of the kind its split chose: of its firm points less
// those within a cut of a split (where thinning bends the centre line); the
// split's own fit when an arc's refit comes out tighter than strokes draw.
CurvePiece refit(const Range& range, bool trimStart, bool trimEnd, double cut, double width) {
  std::vector<Vec2> firm, kept;
  for (std::size_t i = 0; i < range.points.size(); ++i) {
    const Vec2 p = range.points[i];
    if (!range.firm[i]) continue;
    firm.push_back(p);
    if ((!trimStart || distance(p, range.points.front()) > cut) &&
        (!trimEnd || distance(p, range.points.back()) > cut))
      kept.push_back(p);
  }
  const std::vector<Vec2>& points = kept.size() >= std::max<std::size_t>(3, firm.size() / 2) ? kept
                                    : firm.size() >= 3                                       ? firm
                                                                                             : range.points;
  CurvePiece piece = range.fit.piece;
  if (piece.arc) {
    const CircleFit circle = fitCircle(points);
    if (circle.valid && circle.radius >= kLeastRadiusWidths * width) {
      piece.centre = circle.centre;
      piece.radius = circle.radius;
      piece.sweep = sweptAngle(points, circle.centre);
    }
  } else {
    const LineFit line = fitLine(points);
    piece.centre = line.centre;
    piece.direction = line.direction;
  }
  return piece;
}

}  // namespace

Vec2 projectOnto(const CurvePiece& piece, Vec2 p) {
  if (piece.arc) return piece.centre + piece.radius * unit(p - piece.centre);
  return piece.centre + dot(p - piece.centre, piece.direction) * piece.direction;
}

double sweepOf(const CurvePiece& arc, Vec2 from, Vec2 to) {
  const auto angle = [&](Vec2 p) { return std::atan2(p.y - arc.centre.y, p.x - arc.centre.x); };
  const double sweep = wrapAngle(angle(to) - angle(from));
  const double other = sweep >= 0.0 ? sweep - 2.0 * kPi : sweep + 2.0 * kPi;
  return std::abs(other - arc.sweep) < std::abs(sweep - arc.sweep) ? other : sweep;
}

PiecewiseChain fitPieces(std::span<const Vec2> samples, const std::vector<bool>& firm, Vec2 first, Vec2 last,
                         bool closed, double tolerance, double width) {
  PiecewiseChain chain;
  chain.closed = closed;
  const double cut = kCornerCut * width + 1.0;
  const double reach = kCornerReach * cut;

  // A ring is split as a path from the middle of its longest piece round to
  // there again, so that no split falls where it starts.
  std::vector<Vec2> path(samples.begin(), samples.end());
  std::vector<bool> pathFirm = firm;
  if (closed) {
    const Track ring{path, pathFirm};
    const std::vector<std::size_t> breaks = Splitter(ring, tolerance, width).split();
    std::size_t longest = 0;
    for (std::size_t k = 1; k + 1 < breaks.size(); ++k)
      if (breaks[k + 1] - breaks[k] > breaks[longest + 1] - breaks[longest]) longest = k;
    const auto start = static_cast<std::ptrdiff_t>((breaks[longest] + breaks[longest + 1]) / 2);
    std::rotate(path.begin(), path.begin() + start, path.end());
    std::rotate(pathFirm.begin(), pathFirm.begin() + start, pathFirm.end());
    path.push_back(path.front());
    pathFirm.push_back(pathFirm.front());
  }
  const Track track{path, pathFirm};
  Splitter splitter(track, tolerance, width);
  const std::vector<std::size_t> breaks = splitter.split();

  std::vector<Range> ranges;
  for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
    const auto from = static_cast<std::ptrdiff_t>(breaks[k]),
               to = static_cast<std::ptrdiff_t>(breaks[k + 1]) + 1;
    ranges.push_back({std::vector<Vec2>(path.begin() + from, path.begin() + to),
                      std::vector<bool>(pathFirm.begin() + from, pathFirm.begin() + to),
                      splitter.fit(breaks[k], breaks[k + 1])});
  }
  // A ring's first and last pieces are the two halves of the one it started in.
  if (closed && ranges.size() >= 2) {
    Range joined = ranges.back();
    joined.points.insert(joined.points.end(), ranges.front().points.begin() + 1, ranges.front().points.end());
    joined.firm.insert(joined.firm.end(), ranges.front().firm.begin() + 1, ranges.front().firm.end());
    std::vector<Vec2> buffer;
    joined.fit =
        fitRange(Track{joined.points, joined.firm}, 0, joined.points.size() - 1, tolerance, width, buffer);
    if (joined.fit.ok) {
      ranges.front() = std::move(joined);
      ranges.pop_back();
    }
  }

  const std::size_t n = ranges.size();
  for (std::size_t k = 0; k < n; ++k) {
    const bool joinedBefore = closed || k > 0, joinedAfter = closed || k + 1 < n;
    const bool ring = closed && n == 1;
    chain.pieces.push_back(refit(ranges[k], joinedBefore && !ring, joinedAfter && !ring, cut, width));
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (!closed && k == 0) {
      chain.vertices.push_back(projectOnto(chain.pieces.front(), first));
      continue;
    }
    const std::size_t before = (k + n - 1) % n;
    chain.vertices.push_back(
        meetingPoint(chain.pieces[before], chain.pieces[k], ranges[k].points.front(), reach));
  }
  if (!closed) chain.vertices.push_back(projectOnto(chain.pieces.back(), last));
  return chain;
}

std::vector<PolylineVertex> bulgedVertices(const PiecewiseChain& chain) {
  std::vector<PolylineVertex> out;
  const std::size_t n = chain.vertices.size();
  for (std::size_t k = 0; k < n; ++k) {
    PolylineVertex v{chain.vertices[k], 0.0};
    if (k < chain.pieces.size() && chain.pieces[k].arc) {
      const Vec2 to = chain.vertices[(k + 1) % n];
      v.bulge = std::tan(sweepOf(chain.pieces[k], v.at, to) / 4.0);
    }
    out.push_back(v);
  }
  return out;
}

}  // namespace rl::centerline
