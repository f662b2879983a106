#pragma once
// The clean drawings the synthetic scans are made of, each an A3 sheet at
// 300 dpi (4960 × 3508) of known primitives: what the scans' truth is.
//   mechanical  a part's views: lines 1–4 px at all angles, circles, dashed
//               lines, hatching at pitches 24, 12, 7 and 6 px, text 16–44 px
//   plan        a floor plan: walls 6–9 px, doors as arcs, windows, stairs
//               and tiled floors hatched, furniture, dimensions, labels
//   schematic   a circuit: thin wires, zigzag resistors, junction dots,
//               pins as small circles, dotted boundaries, text 12–20 px
#include <string>
#include <vector>

#include "tests/support/drawing_sheet.h"

namespace rl::bench {

inline constexpr int kSheetWidth = 4960;
inline constexpr int kSheetHeight = 3508;

// The names above, in that order.
std::vector<std::string> drawingNames();
// The primitives of the named drawing; empty for an unknown name.
std::vector<rl::testing::Primitive> drawingPrimitives(const std::string& name);

}  // namespace rl::bench
