#pragma once
// Pure conversions from the samples libtiff decodes to the compact rows of
// row_source.h, with the colours the program showed when it read TIFF through
// Qt: gray levels as libtiff's RGBA interface scales them, CMYK
// by libtiff's formula, 16-bit channels by reduce16, alpha over white.
#include <array>
#include <cstdint>
#include <vector>

#include "imaging/rgb.h"

namespace rl {

enum class TiffColour {
  Bilevel,  // 1-bit gray, copied as it is
  Gray,     // 2, 4, 8 or 16 bits, to one gray byte
  Palette,  // 1, 2, 4 or 8 bits, to one index byte
  Rgb,      // 8 or 16 bits a channel
  Cmyk,     // 8 bits a channel, inks
};

// How one row of samples is laid out and what its values mean.
struct TiffPixelRule {
  TiffColour colour = TiffColour::Gray;
  int bits = 8;
  int stride = 1;       // samples a pixel in the row handed over
  int alphaIndex = -1;  // the alpha sample within a pixel, -1 without
  bool premultiplied = false;
  bool minIsWhite = false;
};

// Turns rows of samples (16-bit ones in native byte order) into compact rows.
class TiffRowConverter {
 public:
  explicit TiffRowConverter(const TiffPixelRule& rule);
  void convert(const std::uint8_t* samples, std::int32_t width, std::uint8_t* out) const;

 private:
  void gray16(const std::uint8_t* samples, std::int32_t width, std::uint8_t* out) const;
  void rgb8(const std::uint8_t* samples, std::int32_t width, std::uint8_t* out) const;
  void rgb16(const std::uint8_t* samples, std::int32_t width, std::uint8_t* out) const;

  TiffPixelRule rule_;
  // Gray byte (or index) of each stored value of up to 8 bits.
  std::array<std::uint8_t, 256> levels_{};
};

// The gray of stored value v of a 2-, 4- or 8-bit sample: v · 255 / max,
// truncated, reversed for MinIsWhite (libtiff's map).
std::uint8_t tiffGrayLevel(unsigned v, int bits, bool minIsWhite);

// The colours of a colormap of 2^bits entries a channel, one rule at every
// depth: 16-bit entries reduced by reduce16 like every 16-bit value, but taken
// as 8-bit values when none exceeds 255 (libtiff's guess for writers that
// stored 8 bits).
std::array<Rgb, 256> tiffPalette(const std::uint16_t* red, const std::uint16_t* green,
                                 const std::uint16_t* blue, int bits);

// Packed ABGR pixels from libtiff's RGBA interface (premultiplied alpha) to
// r, g, b over white.
void tiffRgbaToRgb(const std::uint32_t* abgr, std::int32_t width, std::uint8_t* out);

// Interleaves one row of each plane (bytesPerSample 1 or 2) into pixels of
// planes.size() samples.
void interleaveTiffPlanes(const std::vector<const std::uint8_t*>& planes, int bytesPerSample,
                          std::int32_t width, std::uint8_t* out);

// Dots per metre of a resolution in a ResolutionUnit: inch and centimetre
// rounded as Qt did, 0 for no unit or a value that is no positive resolution.
std::int32_t tiffDotsPerMeter(float resolution, int unit);

}  // namespace rl
