#pragma once
// What a PNG's colour type, bit depth, palette and tRNS chunk become in the
// compact forms, and the conversion of one decoded scanline into them. A
// scanline is what spng's SPNG_FMT_PNG gives: samples packed as in the file,
// 16-bit ones in host order.
//
// The forms are those the program read through Qt before:
// - gray 1 bit: Bilevel (black, white); gray 2, 4, 8 bits: Indexed8 of the
//   file's values over Qt's ramp v · 255 / (2^n - 1); gray 16 bits: Indexed8
//   of reduce16 over the identity ramp.
// - palette 1 bit: Bilevel; 2, 4, 8 bits: Indexed8. Each colour is
//   composited over white with its tRNS alpha; entries the PLTE chunk does
//   not give are white.
// - gray with alpha, RGB and RGBA of 8 or 16 bits: Rgb24, alpha composited
//   over white (overWhite8, overWhite16), 16 bits reduced by reduce16.
// - tRNS on gray or RGB: the keyed value is transparent, so white. Up to 8
//   bits of gray that is the value's palette entry; 16-bit gray with tRNS is
//   Rgb24, as Qt read it. A gray key past the bit depth matches nothing; an
//   8-bit RGB key is compared by its low 8 bits, as libpng did under Qt.
// gAMA, sRGB, cHRM and iCCP change nothing: Qt's reader did not apply them.
#include <spng.h>

#include <array>
#include <cstdint>

#include "imaging/row_source.h"

namespace rl {

enum class PngConversion {
  Copy,         // the scanline already is the compact row
  Unpack2,      // 2-bit samples to a byte each
  Unpack4,      // 4-bit samples to a byte each
  Gray16,       // reduce16
  Gray16Keyed,  // to Rgb24, the key white
  GrayAlpha8,   // to Rgb24 over white
  GrayAlpha16,  // to Rgb24 over white
  Rgb8Keyed,    // the key white
  Rgb16,        // reduce16
  Rgb16Keyed,   // reduce16, the key white
  Rgba8,        // over white
  Rgba16,       // over white
};

struct PngLayout {
  RowFormat format = RowFormat::Rgb24;
  std::array<Rgb, 256> palette{};
  PngConversion conversion = PngConversion::Copy;
  std::array<std::uint16_t, 3> key{};  // the tRNS colour of the keyed conversions
};

// plte and trns are null when the file has no such chunk, or (for gray) a
// key past the bit depth.
PngLayout pngLayout(const spng_ihdr& ihdr, const spng_plte* plte, const spng_trns* trns);

// Converts the first `pixels` pixels of a decoded scanline into row.
void convertPngRow(const PngLayout& layout, const std::uint8_t* scanline, std::uint32_t pixels,
                   std::uint8_t* row);

}  // namespace rl
