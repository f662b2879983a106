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
};
inline constexpr int kKindCount = 12;
const char* kindName(Kind kind);

struct DrawnPrimitive {
  testing::Primitive primitive;
  Kind kind;
};

struct TestSheet {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<DrawnPrimitive> drawn;
  std::vector<testing::Primitive> primitives() const;
};

// Every kind, in groups packed onto as many sheets of side `side` as they need.
std::vector<TestSheet> makeTestSheets(std::uint32_t seed, int side);

}  // namespace rl::bench
