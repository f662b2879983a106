#pragma once
// A colour as the imaging layer hands it on: 8 bits a channel, already
// composited over white.
#include <cstdint>

namespace rl {

struct Rgb {
  std::uint8_t r = 255;
  std::uint8_t g = 255;
  std::uint8_t b = 255;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr bool isWhite(Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }
constexpr bool isGray(Rgb c) { return c.r == c.g && c.g == c.b; }

}  // namespace rl
