#include "trace/chain_pieces.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "trace/curve_fit.h"
#include "trace/plane.h"

namespace rl::centerline {
namespace {

using Pieces = TraceParameters::Pieces;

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

// The crossing of two pieces nearest `near`, within `reach`.
std::optional<Vec2> crossingNear(const CurvePiece& p, const CurvePiece& q, Vec2 near, double reach) {
  std::optional<Vec2> best;
  for (const Vec2 x : intersections(p, q))
    if (distance(x, near) <= reach && (!best || distance(x, near) < distance(*best, near))) best = x;
  return best;
}

Vec2 tangentAt(const CurvePiece& piece, Vec2 p) {
  return piece.arc ? normalOf(unit(p - piece.centre)) : piece.direction;
}

// Where two neighbouring pieces cross at a corner near their split `near`.
// Tangent pieces cross, if at all, at a glancing angle and far along.
std::optional<Vec2> cornerNear(const CurvePiece& p, const CurvePiece& q, Vec2 near, double reach,
                               const Pieces& tuning) {
  const auto x = crossingNear(p, q, near, reach);
  if (x && std::abs(cross(tangentAt(p, *x), tangentAt(q, *x))) >= tuning.glancingSine) return x;
  return std::nullopt;
}

// Where a line and an arc that touch are tangent: a line runs on within
// the tolerance into a tangent arc for √(2 r tolerance), so the split
// between them says little of where they meet. None when they are not
// tangent within the tolerance, or meet further than `reach` from `near`.
// Two arcs turning opposite ways (an S) touch where the line of their
// centres crosses; two turning the same way, as a free curve's arcs do, are
// only nearly tangent and meet midway.
std::optional<Vec2> tangentPoint(const CurvePiece& p, const CurvePiece& q, Vec2 near, double tolerance,
                                 double reach) {
  std::optional<Vec2> x;
  if (p.arc != q.arc) {
    const CurvePiece& line = p.arc ? q : p;
    const CurvePiece& arc = p.arc ? p : q;
    const Vec2 foot = line.centre + dot(arc.centre - line.centre, line.direction) * line.direction;
    const double off = distance(foot, arc.centre);
    if (off > 0.0 && std::abs(off - arc.radius) <= tolerance)
      x = 0.5 * (foot + (arc.centre + (arc.radius / off) * (foot - arc.centre)));
  } else if (p.arc && (p.sweep > 0.0) != (q.sweep > 0.0)) {
    const double d = distance(p.centre, q.centre);
    if (d > 0.0 && std::abs(d - p.radius - q.radius) <= tolerance)
      x = p.centre + ((p.radius + 0.5 * (d - p.radius - q.radius)) / d) * (q.centre - p.centre);
  }
  if (x && distance(*x, near) <= reach) return x;
  return std::nullopt;
}

double distanceTo(const CurvePiece& piece, Vec2 p) {
  if (piece.arc) return std::abs(distance(p, piece.centre) - piece.radius);
  return std::abs(cross(p - piece.centre, piece.direction));
}

// How far p lies from the piece drawn between vertices from and to.
double distanceToStretch(const CurvePiece& piece, Vec2 from, Vec2 to, Vec2 p) {
  const double ends = std::min(distance(p, from), distance(p, to));
  if (piece.arc) {
    const double sweep = sweepOf(piece, from, to);
    const Vec2 a = from - piece.centre, q = p - piece.centre;
    double turn = std::atan2(cross(a, q), dot(a, q));
    if (sweep > 0.0 && turn < 0.0) turn += 2.0 * kPi;
    if (sweep < 0.0 && turn > 0.0) turn -= 2.0 * kPi;
    if (std::abs(turn) > std::abs(sweep)) return ends;
    return std::abs(length(q) - distance(to, piece.centre) * 0.5 - distance(from, piece.centre) * 0.5);
  }
  const Vec2 along = to - from;
  const double span = dot(along, along);
  if (span == 0.0) return ends;
  const double t = dot(p - from, along) / span;
  if (t < 0.0 || t > 1.0) return ends;
  return std::abs(cross(p - from, along)) / std::sqrt(span);
}

// The angle points in order sweep around centre, from a few of them: each
// quarter of an arc's points turns less than half a turn.
double sweepThrough(std::span<const Vec2> points, Vec2 centre) {
  const std::size_t n = points.size() - 1;
  const Vec2 marks[] = {points[0], points[n / 4], points[n / 2], points[3 * n / 4], points[n]};
  return sweptAngle(marks, centre);
}

// The points fits look at, each marked firm where thinning left the centre
// line where the stroke's centre is.
struct Track {
  std::vector<Vec2> points;
  std::vector<bool> firm;
};

enum class Want { Best, Line, Arc };

// A piece for points a..b of a track (about fitSamples of a long range),
// fitted to the firm ones (all, when too few are, and then a line): the
// best is a line unless an arc turns far and fits clearly better. None when
// the firm points stray further than the tolerance, or the others further
// than half a width more. A quick fit takes the algebraic circle as it is.
RangeFit fitRange(const Track& track, std::size_t a, std::size_t b, double tolerance, double width,
                  const TraceParameters& parameters, std::vector<Vec2>& used, Want want = Want::Best,
                  bool quick = false) {
  const Pieces& tuning = parameters.pieces;
  const std::size_t stride = std::max<std::size_t>(1, (b - a + 1) / tuning.fitSamples);
  used.clear();
  std::size_t all = 0;
  for (std::size_t i = a; i <= b; i += stride, ++all)
    if (track.firm[i]) used.push_back(track.points[i]);
  if (track.firm[b] && (b - a) % stride != 0) used.push_back(track.points[b]);
  // Thinning leaves no arc where it bends the centre line: too few firm
  // points make a line or nothing.
  const bool fewFirm = used.size() < std::max<std::size_t>(3, all / 3);
  if (fewFirm) {
    if (want == Want::Arc) return RangeFit{};
    want = Want::Line;
    used.clear();
    for (std::size_t i = a; i <= b; i += stride) used.push_back(track.points[i]);
    if ((b - a) % stride != 0) used.push_back(track.points[b]);
  }

  RangeFit result;
  LineFit line;
  if (want != Want::Arc) line = fitLine(used);
  const bool lineOk = want != Want::Arc && line.maxDeviation <= tolerance;
  CircleFit circle;
  if (want != Want::Line && used.size() >= 3) {
    circle = fitCircle(used, parameters.circles, false);
    // The geometric fit can only rescue a circle that nearly fits.
    if (!quick && circle.valid && circle.maxDeviation > tolerance &&
        circle.maxDeviation <= tuning.rescue * tolerance)
      circle = fitCircle(used, parameters.circles);
  }
  const bool circleOk =
      circle.valid && circle.maxDeviation <= tolerance && circle.radius >= tuning.leastRadiusWidths * width;
  // Points too flat for a circle, or too few to tell a tight one, are an
  // arc's start for an arc's reach.
  if (want == Want::Arc && (!circle.valid || circle.radius < tuning.leastRadiusWidths * width))
    return fitRange(track, a, b, tolerance, width, parameters, used, Want::Line, quick);
  const double n = static_cast<double>(used.size());
  const double sweep = circleOk ? sweepThrough(used, circle.centre) : 0.0;
  const bool arcBetter = circleOk && std::abs(sweep) >= parameters.shape.minArcSweepDegrees * kPi / 180.0 &&
                         circle.rms < parameters.shape.arcOverLine * line.rms;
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

// A track's pieces: inclusive sample ranges [breaks[k], breaks[k + 1]],
// neighbours sharing their split sample, each of a kind.
struct Split {
  std::vector<std::size_t> breaks;
  std::vector<Want> kinds;  // by piece: Line or Arc
};

class Splitter {
 public:
  // Cut corners leave the track as the one point where their pieces meet.
  Splitter(Track& track, double tolerance, double width, const TraceParameters& parameters)
      : track_(track),
        samples_(track.points),
        tolerance_(tolerance),
        width_(width),
        parameters_(parameters),
        pieces_(parameters.pieces) {
    // A cut corner's ends, when merged, are known to a sample's spacing
    // either side.
    const double spacing = samples_.size() > 1
                               ? pathLength(0, samples_.size() - 1) / static_cast<double>(samples_.size() - 1)
                               : 0.0;
    cut_ = pieces_.cornerCut * width_ + 2.0 * std::max(0.5, spacing);
  }

  // The fewest greedy pieces, cut corners merged, each split moved to where
  // the fits either side stray least, and neighbours that one piece then
  // fits merged.
  Split split() {
    Split split = greedy();
    mergeCutCorners(split);
    for (int pass = 0; pass < pieces_.shiftPasses; ++pass) shiftSplits(split);
    mergeFitting(split);
    return split;
  }

  RangeFit fit(std::size_t a, std::size_t b, Want want, bool quick = false) {
    return fitRange(track_, a, b, tolerance_, width_, parameters_, buffer_, want, quick);
  }

 private:
  // From each split, the longest range a line fits, or the longest an arc
  // fits when that is clearly longer (an arc fits a line and some way into
  // the curve beyond it, a line only the flat middle of an arc). Either may
  // start a cut past the split, after a corner thinning rounded off, when
  // that takes it further by more than the cut.
  Split greedy() {
    const std::size_t n = samples_.size();
    const double cut = pieces_.cornerCut * width_ + 1.0;
    Split split{{0}, {}};
    std::size_t start = 0;
    while (start + 1 < n) {
      std::size_t past = start + 1;
      while (past + 1 < n && pathLength(start, past) < cut) ++past;
      const auto furthest = [&](Want want) {
        const std::size_t from = reach(start, want);
        if (past + 1 >= n) return std::pair{from, false};
        const std::size_t after = reach(past, want);
        return after > from + (past - start) ? std::pair{after, true} : std::pair{from, false};
      };
      const auto [line, lineCut] = furthest(Want::Line);
      // An arc is looked for only when it fits far enough to be the piece,
      // from the split or past a cut corner: a line from a rounded corner
      // runs on along an arc's flat end, which then fits only past it.
      const auto longer =
          static_cast<std::size_t>(static_cast<double>(line - start) / pieces_.lineOverArcReach) + 1;
      const auto arcFits = [&](std::size_t from) {
        return from + longer < n && fit(from, from + longer, Want::Arc).ok;
      };
      std::pair<std::size_t, bool> arcReach{line, false};
      if (arcFits(start) || (past + 1 < n && arcFits(past))) arcReach = furthest(Want::Arc);
      auto [arc, arcCut] = arcReach;
      bool straight =
          static_cast<double>(line - start) >= pieces_.lineOverArcReach * static_cast<double>(arc - start);
      // A fillet: an arc that fits from the split on past where a cut corner
      // would end rounds no corner off. Past a cut, a far larger arc would
      // run on from its middle along the line beyond; a line from there
      // would stop where the line beyond turns away, no further than the
      // fillet. (A free curve's arcs past a cut are of a like radius.)
      if (straight ? lineCut : arcCut) {
        const std::size_t here = reach(start, Want::Arc);
        const RangeFit fillet = here > past ? fit(start, here, Want::Arc) : RangeFit{};
        const bool beyond = straight ? here >= line
                                     : fit(past, arc, Want::Arc).piece.radius >=
                                           pieces_.filletRadiusShare * fillet.piece.radius;
        if (fillet.ok && fillet.piece.arc && beyond &&
            static_cast<double>(reach(start, Want::Line) - start) <
                pieces_.lineOverArcReach * static_cast<double>(here - start)) {
          arc = here;
          arcCut = false;
          straight = false;
        }
      }
      if (straight ? lineCut : arcCut) {
        split.breaks.push_back(past);
        split.kinds.push_back(Want::Line);
      }
      start = straight ? line : arc;
      split.breaks.push_back(start);
      split.kinds.push_back(straight ? Want::Line : Want::Arc);
    }
    return split;
  }

  // The last sample a piece of that kind from `start` fits to: doubling,
  // then halving, by quick fits (the merge of neighbours that one piece
  // fits takes up what they leave). Two samples always make a line.
  std::size_t reach(std::size_t start, Want want) {
    const std::size_t n = samples_.size();
    std::size_t good = start + 1, probe = start + 2;
    while (probe < n && fit(start, probe, want, true).ok) {
      good = probe;
      probe = start + 2 * (probe - start);
    }
    std::size_t bad = std::min(probe, n);
    while (bad - good > 1) {
      const std::size_t mid = good + (bad - good) / 2;
      (fit(start, mid, want, true).ok ? good : bad) = mid;
    }
    return good;
  }

  // A greedy piece runs on past the change as far as its fit allows; where
  // an arc meets a line or an arc, the split goes where the two fits
  // together stray least.
  void shiftSplits(Split& split) {
    auto& breaks = split.breaks;
    for (std::size_t k = 1; k + 1 < breaks.size(); ++k) {
      const auto a = static_cast<std::ptrdiff_t>(breaks[k - 1]), b = static_cast<std::ptrdiff_t>(breaks[k]),
                 c = static_cast<std::ptrdiff_t>(breaks[k + 1]);
      // Two lines meet where they cross, or run on as one.
      if (split.kinds[k - 1] == Want::Line && split.kinds[k] == Want::Line) continue;
      const std::ptrdiff_t from = std::max(a + 1, b - pieces_.shiftReach),
                           to = std::min(c - 1, b + pieces_.shiftReach);
      const auto left = static_cast<std::size_t>(std::max(a, b - pieces_.shiftWindow));
      const auto right = static_cast<std::size_t>(std::min(c, b + pieces_.shiftWindow));
      // Every few samples, then every one around the best of those.
      std::vector<std::pair<double, std::size_t>> costs;
      const auto cost = [&](std::ptrdiff_t s) {
        const auto point = static_cast<std::size_t>(s);
        const RangeFit before = fit(left, point, split.kinds[k - 1]);
        if (!before.ok) return;
        const RangeFit after = fit(point, right, split.kinds[k]);
        if (after.ok) costs.push_back({before.squares + after.squares, point});
      };
      for (std::ptrdiff_t s = from; s <= to; s += pieces_.shiftStep) cost(s);
      if (!costs.empty()) {
        const auto coarse = static_cast<std::ptrdiff_t>(std::min_element(costs.begin(), costs.end())->second);
        for (std::ptrdiff_t s = std::max(from, coarse - pieces_.shiftStep + 1);
             s <= std::min(to, coarse + pieces_.shiftStep - 1); ++s)
          if ((s - from) % pieces_.shiftStep != 0) cost(s);
      }
      // The best place judged near the split where both whole pieces still fit.
      std::sort(costs.begin(), costs.end());
      for (const auto& [cost, point] : costs) {
        if (point == breaks[k]) break;
        if (fit(breaks[k - 1], point, split.kinds[k - 1]).ok &&
            fit(point, breaks[k + 1], split.kinds[k]).ok) {
          breaks[k] = point;
          break;
        }
      }
    }
  }

  void mergeFitting(Split& split) {
    for (std::size_t k = 1; k + 1 < split.breaks.size();) {
      const RangeFit whole = fit(split.breaks[k - 1], split.breaks[k + 1], Want::Best);
      if (!whole.ok) {
        ++k;
        continue;
      }
      split.breaks.erase(split.breaks.begin() + static_cast<std::ptrdiff_t>(k));
      split.kinds.erase(split.kinds.begin() + static_cast<std::ptrdiff_t>(k));
      split.kinds[k - 1] = whole.piece.arc ? Want::Arc : Want::Line;
    }
  }

  double pathLength(std::size_t a, std::size_t b) const {
    double total = 0.0;
    for (std::size_t i = a; i < b; ++i) total += distance(samples_[i], samples_[i + 1]);
    return total;
  }

  // Thinning rounds a thick stroke's corner off, the more the sharper the
  // corner, into a short piece or a few (a hook where a spur went): they
  // give way to the point where the pieces either side meet.
  void mergeCutCorners(Split& split) {
    auto& breaks = split.breaks;
    const double longest = cut_ / pieces_.sharpestHalfOpening;
    for (std::size_t k = 1; k + 2 < breaks.size();) {
      std::size_t last = k;  // the cut runs over pieces k..last
      while (last + 3 < breaks.size() && distance(samples_[breaks[k]], samples_[breaks[last + 2]]) <= longest)
        ++last;
      bool merged = false;
      for (; last >= k && !merged; --last) merged = mergeCorner(split, k, last);
      if (!merged) ++k;
    }
  }

  // Pieces first..last as a cut corner, merged when they are one.
  bool mergeCorner(Split& split, std::size_t first, std::size_t last) {
    auto& breaks = split.breaks;
    const double cut = cut_;
    const std::size_t a = breaks[first - 1], b = breaks[first], c = breaks[last + 1], d = breaks[last + 2];
    // Across the cut: a hook's zigzag adds nothing to how far it reaches.
    const double shortSide = distance(samples_[b], samples_[c]);
    if (shortSide > cut / pieces_.sharpestHalfOpening || pathLength(a, b) <= shortSide ||
        pathLength(c, d) <= shortSide)
      return false;
    const RangeFit before = fit(a, b, split.kinds[first - 1]), after = fit(c, d, split.kinds[last + 1]);
    const auto meet = crossingNear(before.piece, after.piece, samples_[(b + c) / 2],
                                   pieces_.cornerReach * cut / pieces_.sharpestHalfOpening);
    if (!meet) return false;
    // The sides' far ends, or their tangents at the corner: a long arc's
    // far end may lie back beyond the corner's other side.
    const auto cosine = [&](Vec2 back, Vec2 on) { return dot(back, on) / (length(back) * length(on)); };
    const auto away = [&](const CurvePiece& piece, Vec2 toward) {
      const Vec2 t = tangentAt(piece, *meet);
      return dot(t, toward - *meet) < 0.0 ? -1.0 * t : t;
    };
    const double opening =
        std::max(cosine(samples_[a] - *meet, samples_[d] - *meet),
                 cosine(away(before.piece, leaving(b, a, *meet)), away(after.piece, leaving(c, d, *meet))));
    const double halfSine = std::sqrt(std::max(0.0, (1.0 - opening) / 2.0));
    const double allowed = cut / std::max(halfSine, pieces_.sharpestHalfOpening);
    if (opening < -pieces_.cornerTurnCosine || shortSide > allowed ||
        distance(*meet, samples_[b]) > pieces_.cornerReach * allowed ||
        distance(*meet, samples_[c]) > pieces_.cornerReach * allowed)
      return false;
    // The corner's points give way to where its pieces meet.
    track_.points[b] = *meet;
    track_.firm[b] = false;
    const auto from = static_cast<std::ptrdiff_t>(b + 1), to = static_cast<std::ptrdiff_t>(c + 1);
    track_.points.erase(track_.points.begin() + from, track_.points.begin() + to);
    track_.firm.erase(track_.firm.begin() + from, track_.firm.begin() + to);
    breaks.erase(breaks.begin() + static_cast<std::ptrdiff_t>(first + 1),
                 breaks.begin() + static_cast<std::ptrdiff_t>(last + 2));
    split.kinds.erase(split.kinds.begin() + static_cast<std::ptrdiff_t>(first),
                      split.kinds.begin() + static_cast<std::ptrdiff_t>(last + 1));
    for (std::size_t j = first + 1; j < breaks.size(); ++j) breaks[j] -= c - b;
    return true;
  }

  // A sample of a corner's side two cuts from the corner along samples
  // from..to: which way that side runs.
  Vec2 leaving(std::size_t from, std::size_t to, Vec2 corner) const {
    std::size_t i = from;
    while (i != to && distance(samples_[i], corner) < 2.0 * cut_) i = to > from ? i + 1 : i - 1;
    return samples_[i];
  }

  Track& track_;
  const std::vector<Vec2>& samples_;
  double tolerance_;
  double width_;
  const TraceParameters& parameters_;
  const Pieces& pieces_;
  double cut_ = 0.0;
  std::vector<Vec2> buffer_;
};

// A piece's points in order, each marked firm or not.
struct Range {
  std::vector<Vec2> points;
  std::vector<bool> firm;
  RangeFit fit;
};

// A piece's final fit, of the kind its split chose: of its firm points less
// those within a cut of a corner at either end; the split's own fit when an
// arc's refit comes out tighter than strokes draw.
CurvePiece refit(const Range& range, bool trimStart, bool trimEnd, double cut, double width,
                 const TraceParameters& parameters) {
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
    const CircleFit circle = fitCircle(points, parameters.circles);
    if (circle.valid && circle.radius >= parameters.pieces.leastRadiusWidths * width) {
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
                         bool closed, double tolerance, double width, const TraceParameters& parameters) {
  const Pieces& tuning = parameters.pieces;
  PiecewiseChain chain;
  chain.closed = closed;
  const double cut = tuning.cornerCut * width + 1.0;
  const double reach = tuning.cornerReach * cut;

  // A ring is split as a path from the middle of its longest piece round to
  // there again, so that no split falls where it starts.
  Track track{{samples.begin(), samples.end()}, firm};
  if (closed) {
    Track ring = track;
    const std::vector<std::size_t> breaks = Splitter(ring, tolerance, width, parameters).split().breaks;
    std::size_t longest = 0;
    for (std::size_t k = 1; k + 1 < breaks.size(); ++k)
      if (breaks[k + 1] - breaks[k] > breaks[longest + 1] - breaks[longest]) longest = k;
    // Where the longest piece of the corners' cut ring lies on the whole one.
    const Vec2 middle = ring.points[(breaks[longest] + breaks[longest + 1]) / 2];
    const auto start = std::find(track.points.begin(), track.points.end(), middle) - track.points.begin();
    std::rotate(track.points.begin(), track.points.begin() + start, track.points.end());
    std::rotate(track.firm.begin(), track.firm.begin() + start, track.firm.end());
    track.points.push_back(track.points.front());
    track.firm.push_back(track.firm.front());
  }
  Splitter splitter(track, tolerance, width, parameters);
  const Split split = splitter.split();
  const auto& breaks = split.breaks;

  std::vector<Range> ranges;
  for (std::size_t k = 0; k + 1 < breaks.size(); ++k) {
    const auto from = static_cast<std::ptrdiff_t>(breaks[k]),
               to = static_cast<std::ptrdiff_t>(breaks[k + 1]) + 1;
    ranges.push_back({std::vector<Vec2>(track.points.begin() + from, track.points.begin() + to),
                      std::vector<bool>(track.firm.begin() + from, track.firm.begin() + to),
                      splitter.fit(breaks[k], breaks[k + 1], split.kinds[k])});
  }
  // A ring's first and last pieces are the two halves of the one it started in.
  if (closed && ranges.size() >= 2) {
    Range joined = ranges.back();
    joined.points.insert(joined.points.end(), ranges.front().points.begin() + 1, ranges.front().points.end());
    joined.firm.insert(joined.firm.end(), ranges.front().firm.begin() + 1, ranges.front().firm.end());
    std::vector<Vec2> buffer;
    joined.fit = fitRange(Track{joined.points, joined.firm}, 0, joined.points.size() - 1, tolerance, width,
                          parameters, buffer);
    if (joined.fit.ok) {
      ranges.front() = std::move(joined);
      ranges.pop_back();
    }
  }

  // Joints where the pieces cross at a corner; thinning bent the centre
  // line there, so the final fits leave those points out.
  const std::size_t n = ranges.size();
  const auto joint = [&](std::size_t k) { return ranges[k].points.front(); };  // of pieces k − 1 and k
  std::vector<bool> corner(n, false);
  for (std::size_t k = closed ? 0 : 1; k < n && n > 1; ++k)
    corner[k] = cornerNear(ranges[(k + n - 1) % n].fit.piece, ranges[k].fit.piece, joint(k), reach, tuning)
                    .has_value();
  for (std::size_t k = 0; k < n; ++k)
    chain.pieces.push_back(
        refit(ranges[k], corner[k], corner[(k + 1) % n] && (closed || k + 1 < n), cut, width, parameters));

  // Where each piece starts and ends: at a corner where the pieces cross,
  // where they touch midway between their points nearest the split (each
  // within the tolerance of it); pieces that pass each other further apart
  // (a jog) each end there, joined by a straight stretch. A corner that would take either
  // piece away from its points gives way to where they touch.
  std::vector<Vec2> starts(n), ends(n);
  const auto touch = [&](std::size_t k) {
    const std::size_t before = (k + n - 1) % n;
    const Vec2 end = projectOnto(chain.pieces[before], joint(k)),
               start = projectOnto(chain.pieces[k], joint(k));
    const CurvePiece& arc = chain.pieces[before].arc ? chain.pieces[before] : chain.pieces[k];
    // No further than a line runs on within the tolerance: a line that only
    // nearly touches would take the joint far along, off the arc's ink.
    const double slide = std::sqrt(2.0 * arc.radius * tolerance) + width;
    if (const auto x = tangentPoint(chain.pieces[before], chain.pieces[k], joint(k), tolerance, slide)) {
      ends[before] = starts[k] = *x;
    } else if (distance(end, start) > 2.0 * tolerance) {
      ends[before] = end;
      starts[k] = start;
    } else {
      ends[before] = starts[k] = 0.5 * (end + start);
    }
  };
  if (!closed) {
    starts.front() = projectOnto(chain.pieces.front(), first);
    ends.back() = projectOnto(chain.pieces.back(), last);
  }
  for (std::size_t k = closed ? 0 : 1; k < n; ++k) {
    const auto x = corner[k]
                       ? cornerNear(chain.pieces[(k + n - 1) % n], chain.pieces[k], joint(k), reach, tuning)
                       : std::nullopt;
    if (x)
      ends[(k + n - 1) % n] = starts[k] = *x;
    else
      touch(k);
  }
  const double loose = tolerance + 0.5 * width;
  const auto strays = [&](std::size_t k) {
    for (const Vec2 p : ranges[k].points)
      if (distanceToStretch(chain.pieces[k], starts[k], ends[k], p) > loose) return true;
    return false;
  };
  for (std::size_t k = closed ? 0 : 1; k < n; ++k)
    if (corner[k] && (strays((k + n - 1) % n) || strays(k))) touch(k);

  // An arc must run along its points: one that would swing away from them
  // further than a tolerance more than they may stray (its points too few or
  // too bent for its circle) is its chord.
  // Its ends may run past its own points into those a tangent neighbour
  // took from it.
  const auto swingsAway = [&](std::size_t k) {
    const CurvePiece& arc = chain.pieces[k];
    std::vector<std::size_t> near{k};
    if (closed || k > 0) near.push_back((k + n - 1) % n);
    if (closed || k + 1 < n) near.push_back((k + 1) % n);
    const Vec2 from = starts[k] - arc.centre;
    const double sweep = sweepOf(arc, starts[k], ends[k]);
    for (int i = 1; i < tuning.coverSteps; ++i) {
      const double t = sweep * i / tuning.coverSteps;
      const Vec2 p = arc.centre + Vec2{from.x * std::cos(t) - from.y * std::sin(t),
                                       from.x * std::sin(t) + from.y * std::cos(t)};
      double nearest = INFINITY;
      for (const std::size_t r : near) {
        const std::vector<Vec2>& points = ranges[r].points;
        const std::size_t stride = std::max<std::size_t>(1, points.size() / tuning.coverPoints);
        for (std::size_t j = 0; j < points.size(); j += stride) {
          const std::size_t next = std::min(points.size() - 1, j + stride);
          nearest = std::min(nearest, distanceToStretch(CurvePiece{}, points[j], points[next], p));
        }
      }
      if (nearest > loose + tolerance) return true;
    }
    return false;
  };
  for (std::size_t k = 0; k < n; ++k)
    if (chain.pieces[k].arc && swingsAway(k))
      chain.pieces[k] = CurvePiece{false, starts[k], unit(ends[k] - starts[k])};

  std::vector<CurvePiece> pieces;
  for (std::size_t k = 0; k < n; ++k) {
    if ((closed || k > 0) && starts[k] != ends[(k + n - 1) % n]) {
      chain.vertices.push_back(ends[(k + n - 1) % n]);
      const Vec2 from = ends[(k + n - 1) % n];
      pieces.push_back(CurvePiece{false, from, unit(starts[k] - from)});  // the jog, straight
    }
    chain.vertices.push_back(starts[k]);
    pieces.push_back(chain.pieces[k]);
  }
  if (!closed) chain.vertices.push_back(ends.back());
  chain.pieces = std::move(pieces);
  return chain;
}

std::vector<PolylineVertex> bulgedVertices(const PiecewiseChain& chain) {
  std::vector<PolylineVertex> out;
  const std::size_t n = chain.vertices.size();
  for (std::size_t k = 0; k < n; ++k) {
    PolylineVertex v{chain.vertices[k], 0.0};
    const Vec2 to = chain.vertices[(k + 1) % n];
    // An arc from a vertex to itself would be a whole turn: none is drawn.
    if (k < chain.pieces.size() && chain.pieces[k].arc && to != v.at)
      v.bulge = std::tan(sweepOf(chain.pieces[k], v.at, to) / 4.0);
    out.push_back(v);
  }
  return out;
}

}  // namespace rl::centerline
