#pragma once
// The sheets the tracer is measured on: known primitives of every kind a
// drawing holds, placed in groups with paper between them, so that the
// primitives of the isolated kinds (strokes, circles, arcs, dots) touch
// nothing. Deterministic for a seed.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/drawing_sheet.h"

namespace rl::bench {

enum class Kind {
  Stroke,    // an isolated straight stroke
  Circle,    // an isolated circle
  Arc,       // an isolated arc
  Corner,    // two straight arms of one chain
  Crossing,  // two straight strokes crossing
  TJoin,     // a straight stroke ending on another
  Dash,      // one dash of a dashed line
  Parallel,  // one of close parallel strokes
  Hatching,  // a hatch line or a side of its frame
  Filled,    // a filled area
  Dot,       // an isolated dot
  Text,      // glyph strokes, left out of the figures
  // What real drawings have (drawing_features.h):
  Door,        // a door's leaf, swing and jambs
  Fillet,      // two straight arms and the arc that rounds their corner
  Slot,        // two straight sides and two half circles
  Rounded,     // a rectangle with rounded corners
  Tangent,     // arcs meeting tangentially, turning opposite ways
  Concentric,  // circles and arcs about one centre
  ArcCrossed,  // an arc and a straight stroke across it
  Heavy,       // a small symbol drawn with a heavy pen
  HalfDisc,    // hatching in a half disc
  Curve,       // a free curve sampled as a chain (real drawings' ellipses, splines)
};
inline constexpr int kKindCount = 22;
const char* kindName(Kind kind);

struct DrawnPrimitive {
  testing::Primitive primitive;
  Kind kind;
};

struct TestSheet {
  std::string name;
  int width = 0;
  int height = 0;
  int dpi = 400;  // what a scan of it says
  std::vector<DrawnPrimitive> drawn;
  std::vector<testing::Primitive> primitives() const;
};

// The kinds from Stroke to Text, in groups packed onto as many sheets of
// side `side` as they need.
std::vector<TestSheet> makeTestSheets(std::uint32_t seed, int side);

}  // namespace rl::bench
