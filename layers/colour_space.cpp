#include "layers/colour_space.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace rl::layers {
namespace {

double linear(std::uint8_t c) {
  const double v = c / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double labCurve(double t) {
  constexpr double kEpsilon = 216.0 / 24389.0;
  constexpr double kKappa = 24389.0 / 27.0;
  return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

int band(double v, double low, double width, int count) {
  return std::clamp(static_cast<int>(std::floor((v - low) / width)), 0, count - 1);
}

ColourBin binOf(const Lab& lab) {
  return static_cast<ColourBin>(band(lab.l, 0.0, 25.0, 4) << 6 | band(lab.a, -80.0, 20.0, 8) << 3 |
                                band(lab.b, -80.0, 20.0, 8));
}

std::array<Rgb15Colour, 1 << 15> makeTable() {
  std::array<Rgb15Colour, 1 << 15> table{};
  for (int key = 0; key < (1 << 15); ++key) {
    // The cell's centre: the 3 dropped bits at half.
    const auto channel = [&](int shift) { return static_cast<std::uint8_t>(((key >> shift) & 31) << 3 | 4); };
    const Lab lab = labOf(channel(10), channel(5), channel(0));
    table[key] = {binOf(lab), lab};
  }
  return table;
}

}  // namespace

Lab labOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const double lr = linear(r), lg = linear(g), lb = linear(b);
  // sRGB to XYZ, each over the D65 white.
  const double x = (0.4124564 * lr + 0.3575761 * lg + 0.1804375 * lb) / 0.95047;
  const double y = 0.2126729 * lr + 0.7151522 * lg + 0.0721750 * lb;
  const double z = (0.0193339 * lr + 0.1191920 * lg + 0.9503041 * lb) / 1.08883;
  const double fx = labCurve(x), fy = labCurve(y), fz = labCurve(z);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double colourDistance(const Lab& p, const Lab& q) {
  const double dl = 0.5 * (p.l - q.l);
  return std::sqrt(dl * dl + (p.a - q.a) * (p.a - q.a) + (p.b - q.b) * (p.b - q.b));
}

Lab binCentre(ColourBin bin) {
  return {25.0 * (bin >> 6) + 12.5, 20.0 * ((bin >> 3) & 7) - 70.0, 20.0 * (bin & 7) - 70.0};
}

const Rgb15Colour& colourOf(Rgb15 key) {
  static const std::array<Rgb15Colour, 1 << 15> table = makeTable();
  return table[key & 0x7fff];
}

}  // namespace rl::layers
