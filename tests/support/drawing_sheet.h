#pragma once
// Exact drawings of known primitives, for the tracer's tests and benchmark:
// the ink of every pixel follows from the primitives by one rule, so what a
// tracer gives back can be checked against the curves that made the ink.
//
// Coordinates are those of geometry/entities.h: pixel (c, r) is the point
// (c, r), y down, angles from +x towards +y.
//
// The rule: pixel (c, r) is ink when the distance from the point (c, r) to
// the primitive's centre curve is at most width / 2. A FilledPolygon is ink
// inside its outline (even-odd) and within width / 2 of it (width may be 0).
// The comparison allows 1e-9 px² so that a pixel exactly at width / 2 is
// ink whatever the rounding.
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "geometry/entities.h"
#include "ink/ink_rows.h"

namespace rl::testing {

struct Segment {
  Vec2 a;
  Vec2 b;
};

struct Circle {
  Vec2 centre;
  double radius = 0.0;
};

// The points centre + radius · (cos t, sin t), t from startAngle to
// startAngle + sweep (sweep may be negative).
struct Arc {
  Vec2 centre;
  double radius = 0.0;
  double startAngle = 0.0;
  double sweep = 0.0;
};

// A polyline centre curve through points; closed joins the last to the first.
struct Chain {
  std::vector<Vec2> points;
  bool closed = false;
};

// Ink inside the outline (a closed polygon, the last point joined to the first).
struct FilledPolygon {
  std::vector<Vec2> outline;
};

// A disc of diameter width.
struct Dot {
  Vec2 centre;
};

using Shape = std::variant<Segment, Circle, Arc, Chain, FilledPolygon, Dot>;

struct Primitive {
  Shape shape;
  double width = 1.0;
  bool measured = true;  // false for text, left out of the figures
};

// Distance from p to the shape's centre curve; for a FilledPolygon, to its
// outline, and 0 inside it.
double distanceToShape(const Shape& shape, Vec2 p);

// Whether the rule above makes the point p ink.
bool isInk(const Primitive& primitive, Vec2 p);

// A bilevel image in the layout of InkRows: bit x % 64 of word x / 64 of a
// row is pixel x, 1 = ink, bits past the width 0.
class BitSheet {
 public:
  BitSheet(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  std::int64_t wordsPerRow() const { return wordsPerRow_; }
  const InkWord* row(int y) const { return words_.data() + y * wordsPerRow_; }
  // Pixels outside the sheet are ignored by set and white to get.
  void set(int x, int y);
  bool get(int x, int y) const;
  std::int64_t inkCount() const;

 private:
  int width_;
  int height_;
  std::int64_t wordsPerRow_;
  std::vector<InkWord> words_;
};

// Adds the primitive's ink to the sheet (clipped to it), visiting only the
// pixels near its ink, row by row.
void drawPrimitive(BitSheet& sheet, const Primitive& primitive);

BitSheet renderSheet(int width, int height, const std::vector<Primitive>& primitives);

// The sheet's rows, top to bottom; the sheet must outlive them.
std::unique_ptr<InkRows> sheetRows(const BitSheet& sheet);

}  // namespace rl::testing
