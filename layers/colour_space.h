#pragma once
// Ink colours as the colour layers weigh them: CIELAB (D65, from sRGB), a
// colour kept in 15 bits while rows wait for their ink, and the 256 coarse
// bins each ink pixel is kept in once its ink is known.
#include <cstdint>

namespace rl::layers {

struct Lab {
  double l = 100.0;
  double a = 0.0;
  double b = 0.0;
};

Lab labOf(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The distance the classes are told apart by: CIE76 with lightness at half
// weight, as a stroke's lighter edges and a worn pen are still its ink.
double colourDistance(const Lab& p, const Lab& q);

// 5 bits a channel, red highest: within about 3 ΔE of the colour.
using Rgb15 = std::uint16_t;
constexpr Rgb15 rgb15(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<Rgb15>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

// A coarse bin of CIELAB: four bands of lightness, eight of a and of b
// (20 units wide over −80..80, the outer ones open).
using ColourBin = std::uint8_t;
inline constexpr int kColourBins = 256;

// The centre of a bin's cell.
Lab binCentre(ColourBin bin);

struct Rgb15Colour {
  ColourBin bin = 0;
  Lab lab;
};
// The bin and CIELAB of a 15-bit colour (its cell's centre), from a table
// made once.
const Rgb15Colour& colourOf(Rgb15 key);

}  // namespace rl::layers
