#pragma once
// What a colour layer is called and drawn in: the ink's colour named as a
// draughtsman names his inks, and the nearest AutoCAD Color Index.
#include <cstdint>
#include <string>

#include "layers/colour_space.h"

namespace rl::layers {

// Below this chroma an ink is gray: "BLACK" (a scan's black is rarely
// darker than L 50, its worn edges lighter still) or, light, "GRAY".
inline constexpr double kLeastChroma = 15.0;
inline constexpr double kBlackestGray = 60.0;

// "BLACK", "GRAY", or by hue "RED", "ORANGE", "BROWN" (a dark orange or
// yellow), "YELLOW", "GREEN", "CYAN", "BLUE", "MAGENTA".
std::string colourName(const Lab& colour);

struct AciRgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const AciRgb&, const AciRgb&) = default;
};
// The standard colours of indices 1..249 (7 as white): 1..9 as named, then
// 24 hues 15° apart, each at five values, full and half saturation.
AciRgb aciRgb(int index);

// The index a layer of this colour is drawn in: 7 for black (black on
// paper, white on a dark screen), otherwise the nearest of 1..249 but 7 by
// colourDistance.
int nearestAci(const Lab& colour);

}  // namespace rl::layers
