/*
 * Draws shapes into a sheet of one bit per pixel by measuring distances from pixels to the shape.
 * drawPrimitive picks rows and spans around the ink, and testSpan sets the pixels in them that
 * pass the exact test. A span may therefore be too wide, but one too narrow would lose ink.
 * Drawing only adds ink, so the order of the primitives does not matter. The finished sheet can
 * then be read row by row through sheetRows.
 */
#include "tests/support/drawing_sheet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace rl::testing {

namespace {

constexpr double kSlack = 1e-9;  // px², see the header

// Squares are compared, so the slack is in px² too. With h = 0 it still accepts points up to about
// 0.00003 px away.
bool within(double distance, double h) { return distance * distance <= h * h + kSlack; }

double segmentDistance(Vec2 a, Vec2 b, Vec2 p) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // Clamping t keeps the nearest point on the segment: for a = (0,0), b = (10,0), p = (13,4), t is
  // 1.3 and becomes 1, so the distance is that to b, 5. A segment of zero length uses a.
  const double t = length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

Vec2 onCircle(Vec2 centre, double radius, double angle) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

double arcDistance(const Arc& arc, Vec2 p) {
  const double vx = p.x - arc.centre.x;
  const double vy = p.y - arc.centre.y;
  const double rho = std::hypot(vx, vy);
  // From the centre every point of the arc is equally far, and there is no direction for atan2 to
  // give.
  if (rho == 0) return arc.radius;
  // The nearest point of the whole circle lies towards p; when the arc does
  // not hold it, one of the arc's ends is nearest.
  constexpr double kTurn = 2 * std::numbers::pi;
  const double phi = std::atan2(vy, vx);
  double u = arc.sweep >= 0 ? phi - arc.startAngle : arc.startAngle - phi;
  // Here u becomes the angle from the arc's start to p, measured in the direction of the sweep and
  // brought into one turn from 0. With start 0, sweep -π/2 and p at -π/4, u is π/4, which is
  // within π/2, so p faces the arc. A sweep of a full turn or more holds every u.
  u -= kTurn * std::floor(u / kTurn);
  if (u <= std::abs(arc.sweep)) return std::abs(rho - arc.radius);
  const Vec2 start = onCircle(arc.centre, arc.radius, arc.startAngle);
  const Vec2 end = onCircle(arc.centre, arc.radius, arc.startAngle + arc.sweep);
  return std::min(std::hypot(p.x - start.x, p.y - start.y), std::hypot(p.x - end.x, p.y - end.y));
}

double chainDistance(const std::vector<Vec2>& points, bool closed, Vec2 p) {
  if (points.empty()) return INFINITY;
  // Starting from the first point gives a chain of one point its distance, as the loop then does
  // nothing.
  double best = std::hypot(p.x - points[0].x, p.y - points[0].y);
  for (std::size_t i = 1; i < points.size(); ++i)
    best = std::min(best, segmentDistance(points[i - 1], points[i], p));
  // With two points the closing piece would be the same segment again.
  if (closed && points.size() > 2) best = std::min(best, segmentDistance(points.back(), points[0], p));
  return best;
}

bool insidePolygon(const std::vector<Vec2>& outline, Vec2 p) {
  bool inside = false;
  // For an empty outline j wraps round to a huge index, but the loop body never runs.
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const Vec2 a = outline[i];
    const Vec2 b = outline[j];
    // An edge counts only when exactly one end has y above p.y. So a corner level with p is not
    // counted twice by an edge passing through it, and a level edge is skipped before its zero
    // height could be a divisor.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

// Tests the pixels of row y from lo to hi (widened to whole pixels).
template <class Covers>
void testSpan(BitSheet& sheet, int y, double lo, double hi, const Covers& covers) {
  // Clipping to the sheet comes before the loop, so a shape far outside costs no pixel tests.
  const int first = std::max(0, static_cast<int>(std::floor(lo)));
  const int last = std::min(sheet.width() - 1, static_cast<int>(std::ceil(hi)));
  for (int x = first; x <= last; ++x)
    if (covers(Vec2{double(x), double(y)})) sheet.set(x, y);
}

// One row is added at each side so that rounding and the slack in within cannot lose an edge row.
// For a shape wholly above or below the sheet the first row comes after the last, and the callers'
// loops do nothing.
std::pair<int, int> rowRange(const BitSheet& sheet, double top, double bottom) {
  return {std::max(0, static_cast<int>(std::floor(top)) - 1),
          std::min(sheet.height() - 1, static_cast<int>(std::ceil(bottom)) + 1)};
}

// Every pixel within h of the segment lies, on row y, within h of a point of
// the segment whose own y is within h of y: that bounds the span tested.
template <class Covers>
void capsuleRows(BitSheet& sheet, Vec2 a, Vec2 b, double h, const Covers& covers) {
  const auto [top, bottom] = rowRange(sheet, std::min(a.y, b.y) - h, std::max(a.y, b.y) + h);
  const double dy = b.y - a.y;
  for (int y = top; y <= bottom; ++y) {
    double t0 = 0;
    double t1 = 1;
    // On a level segment every point is equally near the row, so the whole length is kept.
    // Otherwise, for a = (0,0), b = (10,10), h = 1 and y = 5, t runs from 0.4 to 0.6 and x from 4
    // to 6, and the span tested is 2 to 8.
    if (dy != 0) {
      t0 = std::clamp((y - h - a.y) / dy, 0.0, 1.0);
      t1 = std::clamp((y + h - a.y) / dy, 0.0, 1.0);
    }
    const double x0 = a.x + t0 * (b.x - a.x);
    const double x1 = a.x + t1 * (b.x - a.x);
    testSpan(sheet, y, std::min(x0, x1) - h - 1, std::max(x0, x1) + h + 1, covers);
  }
}

// The ring of radii radius ± h holds every pixel of a circle, an arc or a dot.
template <class Covers>
void ringRows(BitSheet& sheet, Vec2 centre, double radius, double h, const Covers& covers) {
  const double outer = radius + h;
  const double inner = radius - h;
  const auto [top, bottom] = rowRange(sheet, centre.y - outer, centre.y + outer);
  for (int y = top; y <= bottom; ++y) {
    const double dy = y - centre.y;
    const double xo = std::sqrt(std::max(0.0, outer * outer - dy * dy)) + 1;
    // With radius 10 and h = 1, the row through the centre has xo = 12 and xi = 8, so the hole is
    // skipped and two spans are tested. Rows that miss the inner circle get -1 and are tested as
    // one span, as is a dot, whose inner radius is not positive.
    const double xi = inner > 0 ? std::sqrt(std::max(0.0, inner * inner - dy * dy)) - 1 : 0;
    if (xi <= 0) {
      testSpan(sheet, y, centre.x - xo, centre.x + xo, covers);
    } else {
      testSpan(sheet, y, centre.x - xo, centre.x - xi, covers);
      testSpan(sheet, y, centre.x + xi, centre.x + xo, covers);
    }
  }
}

// Joins several lambdas into one object, from which std::visit picks the call for the shape held.
// A new alternative in Shape without its own lambda will not compile.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};

}  // namespace

double distanceToShape(const Shape& shape, Vec2 p) {
  return std::visit(Overload{
                        [&](const Segment& s) { return segmentDistance(s.a, s.b, p); },
                        [&](const Circle& c) {
                          return std::abs(std::hypot(p.x - c.centre.x, p.y - c.centre.y) - c.radius);
                        },
                        [&](const Arc& a) { return arcDistance(a, p); },
                        [&](const Chain& c) { return chainDistance(c.points, c.closed, p); },
                        [&](const FilledPolygon& f) {
                          return insidePolygon(f.outline, p) ? 0.0 : chainDistance(f.outline, true, p);
                        },
                        [&](const Dot& d) { return std::hypot(p.x - d.centre.x, p.y - d.centre.y); },
                    },
                    shape);
}

bool isInk(const Primitive& primitive, Vec2 p) {
  return within(distanceToShape(primitive.shape, p), primitive.width / 2);
}

// The size of words_ is computed from wordsPerRow_, so wordsPerRow_ must stay declared before it.
BitSheet::BitSheet(int width, int height)
    : width_(width),
      height_(height),
      wordsPerRow_(inkWordCount(width)),
      words_(static_cast<std::size_t>(wordsPerRow_ * height), 0) {}

void BitSheet::set(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Pixel 70, for example, is bit 6 of word 1 in its row.
  words_[static_cast<std::size_t>(y * wordsPerRow_ + x / 64)] |= InkWord{1} << (x % 64);
}

bool BitSheet::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return (words_[static_cast<std::size_t>(y * wordsPerRow_ + x / 64)] >> (x % 64)) & 1;
}

std::int64_t BitSheet::inkCount() const {
  std::int64_t n = 0;
  for (const InkWord w : words_) n += std::popcount(w);
  return n;
}

void drawPrimitive(BitSheet& sheet, const Primitive& primitive) {
  const double h = primitive.width / 2;
  const auto covers = [&](Vec2 p) { return isInk(primitive, p); };
  std::visit(Overload{
                 [&](const Segment& s) { capsuleRows(sheet, s.a, s.b, h, covers); },
                 [&](const Circle& c) { ringRows(sheet, c.centre, c.radius, h, covers); },
                 [&](const Arc& a) { ringRows(sheet, a.centre, a.radius, h, covers); },
                 [&](const Chain& c) {
                   // The chain's ink is the union of its pieces' ink.
                   const std::size_t n = c.points.size();
                   // A single point has no pieces, so it is drawn as a disc, a ring of radius 0.
                   if (n == 1) ringRows(sheet, c.points[0], 0, h, covers);
                   // Four points give four pieces when closed and three when open; in the closed
                   // case the last piece runs from point 3 back to point 0 through the % n below.
                   const std::size_t pieces = c.closed && n > 2 ? n : (n > 0 ? n - 1 : 0);
                   for (std::size_t i = 0; i < pieces; ++i) {
                     const Vec2 a = c.points[i];
                     const Vec2 b = c.points[(i + 1) % n];
                     // Each piece is tested on its own, which spares measuring the whole chain for
                     // every pixel.
                     capsuleRows(sheet, a, b, h, [&](Vec2 p) { return within(segmentDistance(a, b, p), h); });
                   }
                 },
                 [&](const FilledPolygon& f) {
                   // Without points the bounds would stay infinite, and rowRange could not turn
                   // them into row numbers.
                   if (f.outline.empty()) return;
                   double top = INFINITY, bottom = -INFINITY, left = INFINITY, right = -INFINITY;
                   for (const Vec2 v : f.outline) {
                     top = std::min(top, v.y);
                     bottom = std::max(bottom, v.y);
                     left = std::min(left, v.x);
                     right = std::max(right, v.x);
                   }
                   const auto [first, last] = rowRange(sheet, top - h, bottom + h);
                   for (int y = first; y <= last; ++y)
                     testSpan(sheet, y, left - h - 1, right + h + 1, covers);
                 },
                 [&](const Dot& d) { ringRows(sheet, d.centre, 0, h, covers); },
             },
             primitive.shape);
}

BitSheet renderSheet(int width, int height, const std::vector<Primitive>& primitives) {
  BitSheet sheet(width, height);
  for (const Primitive& p : primitives) drawPrimitive(sheet, p);
  return sheet;
}

namespace {

class SheetRows final : public InkRows {
 public:
  // The width_ and height_ set here are inherited from InkRows, so they cannot stand in the
  // initializer list.
  explicit SheetRows(const BitSheet& sheet) : sheet_(sheet) {
    width_ = sheet.width();
    height_ = sheet.height();
  }
  // Returns a pointer into the sheet itself, without copying, and null once the rows are used up;
  // there is no way back to the top.
  const InkWord* next() override { return next_ < height_ ? sheet_.row(next_++) : nullptr; }

 private:
  const BitSheet& sheet_;
  int next_ = 0;
};

}  // namespace

std::unique_ptr<InkRows> sheetRows(const BitSheet& sheet) { return std::make_unique<SheetRows>(sheet); }

}  // namespace rl::testing
