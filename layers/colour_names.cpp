#include "layers/colour_names.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace rl::layers {
namespace {

struct HueName {
  double below;  // degrees of atan2(b, a), from the previous entry's
  const char* name;
};
// Each boundary halfway between the hues of the colours named.
constexpr HueName kHues[] = {{50, "RED"},   {80, "ORANGE"}, {120, "YELLOW"},  {170, "GREEN"},
                             {250, "CYAN"}, {315, "BLUE"},  {350, "MAGENTA"}, {361, "RED"}};
constexpr double kDarkest = 45.0;  // an orange or yellow this dark is brown

}  // namespace

std::string colourName(const Lab& colour) {
  if (std::hypot(colour.a, colour.b) < kLeastChroma) return colour.l < kBlackestGray ? "BLACK" : "GRAY";
  double hue = std::atan2(colour.b, colour.a) * 180.0 / std::numbers::pi;
  if (hue < 0.0) hue += 360.0;
  for (const HueName& entry : kHues) {
    if (hue >= entry.below) continue;
    const std::string name = entry.name;
    if ((name == "ORANGE" || name == "YELLOW") && colour.l < kDarkest) return "BROWN";
    return name;
  }
  return "RED";
}

AciRgb aciRgb(int index) {
  static constexpr AciRgb kFirst[] = {{255, 0, 0},     {255, 255, 0},   {0, 255, 0},
                                      {0, 255, 255},   {0, 0, 255},     {255, 0, 255},
                                      {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
  if (index < 10) return kFirst[index - 1];
  static constexpr int kValues[] = {255, 165, 127, 76, 38};
  const int step = index % 10;
  const double high = kValues[step / 2];
  const double low = step % 2 ? std::floor(high / 2) : 0.0;
  const double hue = 15.0 * ((index - 10) / 10);
  const int sector = static_cast<int>(hue / 60.0);
  const double f = hue / 60.0 - sector;
  const auto mix = [&](double t) { return static_cast<std::uint8_t>(std::lround(low + (high - low) * t)); };
  const std::uint8_t top = mix(1.0), bottom = mix(0.0), rising = mix(f), falling = mix(1.0 - f);
  switch (sector) {
    case 0:
      return {top, rising, bottom};
    case 1:
      return {falling, top, bottom};
    case 2:
      return {bottom, top, rising};
    case 3:
      return {bottom, falling, top};
    case 4:
      return {rising, bottom, top};
    default:
      return {top, bottom, falling};
  }
}

int nearestAci(const Lab& colour) {
  if (colourName(colour) == "BLACK") return 7;
  int nearest = 1;
  double distance = std::numeric_limits<double>::infinity();
  for (int index = 1; index <= 249; ++index) {
    if (index == 7) continue;
    const AciRgb rgb = aciRgb(index);
    const double d = colourDistance(colour, labOf(rgb.r, rgb.g, rgb.b));
    if (d < distance) {
      distance = d;
      nearest = index;
    }
  }
  return nearest;
}

}  // namespace rl::layers
