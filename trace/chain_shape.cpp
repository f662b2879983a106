#include "trace/chain_shape.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "trace/chain_pieces.h"
#include "trace/curve_fit.h"
#include "trace/dots.h"
#include "trace/plane.h"
#include "trace/stroke_width.h"

namespace rl::centerline {
namespace {

bool nearJunction(const ChainPoints& chain, std::size_t i, std::size_t within) {
  const auto after = std::lower_bound(chain.junctions.begin(), chain.junctions.end(), i);
  if (after != chain.junctions.end() && *after - i <= within) return true;
  return after != chain.junctions.begin() && i - *(after - 1) <= within;
}

// Fits of one line or circle look at every stride-th point of a long
// chain: a few hundred points pin a line or circle down as well as
// thousands. Its pieces need every pixel to see a small fillet, but a few
// px apart do on a sheet's frame.
std::size_t strideFor(std::size_t points, std::size_t most) {
  return std::max<std::size_t>(1, points / most);
}

// The points fits look at, each marked firm when away from junctions
// (within a width) and free ends (within half a width), where thinning
// bends the centre line.
struct Track {
  std::vector<Vec2> points;
  std::vector<bool> firm;
};

Track trackOf(const ChainPoints& chain, const std::vector<Vec2>& centred, double width, std::size_t stride) {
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
  Track track;
  for (std::size_t i = 0; i < n; i += stride) {
    track.points.push_back(centred[i]);
    track.firm.push_back(firm[i]);
  }
  return track;
}

// The firm points; all when too few are.
std::vector<Vec2> firmPoints(const Track& track) {
  std::vector<Vec2> kept;
  for (std::size_t i = 0; i < track.points.size(); ++i)
    if (track.firm[i]) kept.push_back(track.points[i]);
  return kept.size() < std::max<std::size_t>(3, track.points.size() / 3) ? track.points : kept;
}

struct Sheet {
  const BitRaster& ink;
  const PackedRows& fills;
};

// How far past the end of the thinned line, from `from` along unit `out`,
// the stroke's centre runs on: the ink of an end reaches half the width past
// it (negative when the thinned line kept the tip of a narrow cap); an end
// cut by a fill reaches the fill.
double endExtension(const Sheet& sheet, Vec2 from, Vec2 out, double width) {
  const double run = inkRunAlong(sheet.ink, from, out, width + 3.0);
  if (inkNear(sheet.fills, from + (run + 0.5) * out, out)) return run;
  return run - 0.5 * width;
}

Entity lineFrom(const ChainPoints& chain, const LineFit& fit, double width, const Sheet& sheet) {
  Vec2 direction = fit.direction;
  const Vec2 first = chain.points.front(), last = chain.points.back();
  if (dot(last - first, direction) < 0.0) direction = -1.0 * direction;
  double t0 = dot(first - fit.centre, direction), t1 = dot(last - fit.centre, direction);
  if (chain.startEnd == ChainEnd::Free)
    t0 -= endExtension(sheet, fit.centre + t0 * direction, -1.0 * direction, width);
  if (chain.endEnd == ChainEnd::Free)
    t1 += endExtension(sheet, fit.centre + t1 * direction, direction, width);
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

// An arc that runs into a straight stroke tangentially (a half circle
// between two lines, a coil's turn on its lead): their inks run together
// for a while, and the skeleton joins them where they part by about a
// width, short of the tangent point. Past it, the ink goes on along the
// circle until the circle leaves the other stroke's ink, which lies within
// w/2 of its centre line; the tangent point lies that far back, by the
// angle at which a circle of radius r parts from its tangent by w/2 (and
// the half pixel inkNear looks across). The angle the arc's end moves on
// from `from`, turning by `turn`; none where the ink stops within that
// angle by less than a width (a crossing) or runs on beyond it (more of
// the circle).
double tangentRunOn(const Sheet& sheet, const CircleFit& circle, double from, double turn, double width,
                    double tangentReach) {
  const double parting = std::acos(std::max(-1.0, 1.0 - (0.5 * width + 0.5) / circle.radius));
  const double limit = tangentReach * circle.radius * parting + width;
  const double run = inkRunAround(sheet.ink, circle, from, turn, limit);
  const double grow = run / circle.radius - parting;
  if (run >= limit - 0.5 || grow * circle.radius < width) return 0.0;
  return grow;
}

Entity arcFrom(const ChainPoints& chain, const CircleFit& circle, double width, const Sheet& sheet,
               const TraceParameters::Shape& shape) {
  if (chain.closed) return CircleEntity{circle.centre, circle.radius, width};
  const Vec2 first = chain.points.front() - circle.centre;
  double start = std::atan2(first.y, first.x);
  double sweep = sweptAngle(chain.points, circle.centre);
  const double turn = sweep < 0.0 ? -1.0 : 1.0;
  if (chain.startEnd == ChainEnd::Junction) {
    const double grow = tangentRunOn(sheet, circle, start, -turn, width, shape.tangentReach);
    start -= turn * grow;
    sweep += turn * grow;
  }
  if (chain.endEnd == ChainEnd::Junction)
    sweep += turn * tangentRunOn(sheet, circle, start + sweep, turn, width, shape.tangentReach);
  const double reach = width + 3.0;
  if (chain.startEnd == ChainEnd::Free) {
    const double grow = (inkRunAround(sheet.ink, circle, start, -turn, reach) - 0.5 * width) / circle.radius;
    start -= turn * grow;
    sweep += turn * grow;
  }
  if (chain.endEnd == ChainEnd::Free)
    sweep +=
        turn * (inkRunAround(sheet.ink, circle, start + sweep, turn, reach) - 0.5 * width) / circle.radius;
  if (std::abs(sweep) >= 2.0 * kPi - 1e-6) return CircleEntity{circle.centre, circle.radius, width};
  return ArcEntity{circle.centre, circle.radius, wrapAngle(start), sweep, width};
}

// A free end carried out along its piece to where the stroke's ink ends;
// `next` is the piece's other vertex.
Vec2 extendEnd(const CurvePiece& piece, Vec2 end, Vec2 next, bool atStart, double width, const Sheet& sheet) {
  if (!piece.arc) {
    const Vec2 out = (dot(piece.direction, next - end) > 0.0 ? -1.0 : 1.0) * piece.direction;
    return end + endExtension(sheet, end, out, width) * out;
  }
  const CircleFit circle{true, piece.centre, piece.radius};
  const Vec2 from = end - piece.centre;
  const double angle = std::atan2(from.y, from.x);
  const double sweep = atStart ? sweepOf(piece, end, next) : sweepOf(piece, next, end);
  const double turn = (sweep > 0.0) == atStart ? -1.0 : 1.0;
  const double grow =
      (inkRunAround(sheet.ink, circle, angle, turn, width + 3.0) - 0.5 * width) / piece.radius;
  const double at = angle + turn * grow;
  return piece.centre + piece.radius * Vec2{std::cos(at), std::sin(at)};
}

// Lines and arcs that meet end to end: one POLYLINE, its arcs as bulges.
// `coarse`: the chain sampled every `coarseStride`-th point, taken again
// when that is as fine as the pieces need.
Entity piecewiseFrom(const ChainPoints& chain, const StrokeSamples& coarse, std::size_t coarseStride,
                     double width, const Sheet& sheet, const TraceParameters& parameters) {
  const std::size_t stride = strideFor(chain.points.size(), parameters.shape.piecePoints);
  const Track track =
      trackOf(chain,
              stride == coarseStride ? coarse.centred
                                     : sampleStroke(chain, sheet.ink, stride, parameters.shape).centred,
              width, stride);
  PiecewiseChain pieces = fitPieces(track.points, track.firm, chain.points.front(), chain.points.back(),
                                    chain.closed, centreTolerance(width), width, parameters);
  if (pieces.pieces.size() == 1) {
    const CurvePiece& only = pieces.pieces.front();
    if (only.arc)
      return arcFrom(chain, CircleFit{true, only.centre, only.radius}, width, sheet, parameters.shape);
    return lineFrom(chain, LineFit{only.centre, only.direction}, width, sheet);
  }
  auto& v = pieces.vertices;
  if (!chain.closed) {
    if (chain.startEnd == ChainEnd::Free)
      v.front() = extendEnd(pieces.pieces.front(), v.front(), v[1], true, width, sheet);
    if (chain.endEnd == ChainEnd::Free)
      v.back() = extendEnd(pieces.pieces.back(), v.back(), v[v.size() - 2], false, width, sheet);
  }
  return PolylineEntity{bulgedVertices(pieces), chain.closed, width};
}

}  // namespace

double centreTolerance(double width) { return std::max(1.0, width / 4.0); }

StrokeSamples sampleStroke(const ChainPoints& chain, const BitRaster& ink, std::size_t stride,
                           const TraceParameters::Shape& shape) {
  const std::size_t n = chain.points.size();
  const auto span = static_cast<std::size_t>(shape.directionSpan);
  StrokeSamples samples;
  samples.centred = chain.points;
  std::vector<double> widths;
  for (std::size_t i = 0; i < n; i += stride) {
    if (nearJunction(chain, i, span + 2)) continue;
    const std::size_t a = i >= span ? i - span : 0, b = std::min(n - 1, i + span);
    if (a == b) continue;
    const Across across = acrossStroke(ink, nearestPixel(chain.points[i]), chain.points[b] - chain.points[a]);
    samples.centred[i] = across.centre;
    widths.push_back(across.width);
  }
  if (widths.empty()) {
    samples.width = std::max(1.0, strokeWidthAt(ink, nearestPixel(chain.points[n / 2])));
    return samples;
  }
  // The mean of the middle half: runs along a crossing stroke stay out.
  std::sort(widths.begin(), widths.end());
  const std::size_t from = widths.size() / 4, to = widths.size() - widths.size() / 4;
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += widths[i];
  samples.width = std::max(1.0, sum / static_cast<double>(to - from));
  // A run much longer than the stroke is wide ran along another stroke.
  for (std::size_t i = 0; i < n; i += stride)
    if (distance(samples.centred[i], chain.points[i]) > samples.width) samples.centred[i] = chain.points[i];
  return samples;
}

Entity shapeChain(const ChainPoints& chain, const BitRaster& ink, const PackedRows& fills,
                  const TraceParameters& parameters) {
  const TraceParameters::Shape& shape = parameters.shape;
  const Sheet sheet{ink, fills};
  const std::size_t stride = strideFor(chain.points.size(), shape.fitPoints);
  const StrokeSamples samples = sampleStroke(chain, ink, stride, shape);
  const double width = samples.width;
  const double length = pathLength(chain.points);
  const bool bothFree = chain.startEnd == ChainEnd::Free && chain.endEnd == ChainEnd::Free;
  const Pixel middle = nearestPixel(chain.points[chain.points.size() / 2]);
  if (chain.points.size() < 2 || (chain.closed && length < kPi * width)) return dotAt(ink, middle);
  if (!chain.closed && bothFree && length <= 2.0 * width + 2.0) {
    if (auto point = roundDotAt(ink, middle, parameters.dots)) return *point;
  }

  const double tolerance = centreTolerance(width) + shape.pixelSlack;
  const std::vector<Vec2> firm = firmPoints(trackOf(chain, samples.centred, width, stride));
  CircleFit circle = fitCircle(firm, parameters.circles);
  if (circle.valid && circle.maxDeviation > tolerance && circle.maxDeviation <= 2.0 * tolerance) {
    // Runs across a thick, tight curve can miss its middle; the pixels do not.
    const CircleFit raw =
        fitCircle(firmPoints(trackOf(chain, chain.points, width, stride)), parameters.circles);
    if (raw.valid && raw.maxDeviation <= tolerance) circle = raw;
  }
  const bool circleFits = circle.valid && circle.maxDeviation <= tolerance;
  if (chain.closed)
    return circleFits ? arcFrom(chain, circle, width, sheet, shape)
                      : piecewiseFrom(chain, samples, stride, width, sheet, parameters);
  const LineFit line = fitLine(firm);
  // A short or flat arc lies within the tolerance of a line too: it is an
  // arc when it turns far enough and the circle fits clearly better.
  const bool turns =
      circleFits && std::abs(sweptAngle(firm, circle.centre)) >= shape.minArcSweepDegrees * kPi / 180.0;
  if (turns && circle.rms < shape.arcOverLine * line.rms) return arcFrom(chain, circle, width, sheet, shape);
  if (line.maxDeviation <= tolerance) return lineFrom(chain, line, width, sheet);
  if (turns) return arcFrom(chain, circle, width, sheet, shape);
  return piecewiseFrom(chain, samples, stride, width, sheet, parameters);
}

}  // namespace rl::centerline
