/*
 * Turns decoded TIFF samples into compact output rows. A converter is built once from a pixel
 * rule, which fills a level table for samples of up to 8 bits, and convert then dispatches each
 * row by colour kind, depth and alpha. It changes no state, so rows may come in any order. The
 * free functions cover what the converter does not: colormaps, packed RGBA pixels, separate planes
 * and resolution units.
 */
#include "imaging/tiff/tiff_samples.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

#include "imaging/compact_pixels.h"

namespace rl {

namespace {

// Index i counts samples, not bytes. The copy through memcpy avoids a misaligned 16-bit read,
// since the row is only a byte pointer.
std::uint16_t sample16(const std::uint8_t* samples, std::size_t i) {
  std::uint16_t v;
  std::memcpy(&v, samples + 2 * i, 2);
  return v;
}

// Samples of 1, 2 or 4 bits, first in the high bits, through levels.
void unpackSmall(const std::uint8_t* in, int bits, std::int32_t width,
                 const std::array<std::uint8_t, 256>& levels, std::uint8_t* out) {
  const int perByte = 8 / bits;
  const unsigned mask = (1u << bits) - 1;
  for (std::int32_t x = 0; x < width; ++x) {
    // For 2-bit samples and x = 5, the byte is in[1] and the shift 8 - 2 * 2 = 4, which selects
    // the second pair of bits from the top.
    const int shift = 8 - bits * (x % perByte + 1);
    out[x] = levels[(in[x / perByte] >> shift) & mask];
  }
}

}  // namespace

std::uint8_t tiffGrayLevel(unsigned v, int bits, bool minIsWhite) {
  const unsigned max = (1u << bits) - 1;
  // A 2-bit value of 1 gives 1 * 255 / 3 = 85, or 170 when MinIsWhite turns it into 2 first.
  return static_cast<std::uint8_t>((minIsWhite ? max - v : v) * 255 / max);
}

TiffRowConverter::TiffRowConverter(const TiffPixelRule& rule) : rule_(rule) {
  // Capped at 8 so the loop stays within the 256 entries; 16-bit gray computes its levels in
  // gray16 instead of using the table. Palette indices map to themselves.
  const int levelBits = std::min(rule.bits, 8);
  for (unsigned v = 0; v < (1u << levelBits); ++v)
    levels_[v] = rule.colour == TiffColour::Gray ? tiffGrayLevel(v, levelBits, rule.minIsWhite)
                                                 : static_cast<std::uint8_t>(v);
}

void TiffRowConverter::convert(const std::uint8_t* samples, std::int32_t width, std::uint8_t* out) const {
  switch (rule_.colour) {
    case TiffColour::Bilevel: {
      const std::size_t bytes = (static_cast<std::size_t>(width) + 7) / 8;
      std::memcpy(out, samples, bytes);
      // Clears the padding bits after the last pixel. For width 10, 0xFF00 >> 2 ends in the byte
      // 0xC0, which keeps the top two bits of the second byte.
      if (width % 8) out[bytes - 1] &= static_cast<std::uint8_t>(0xFF00u >> (width % 8));
      return;
    }
    case TiffColour::Gray:
    case TiffColour::Palette:
      // Below 8 bits the samples are taken as packed one per pixel; stride and alphaIndex are not
      // consulted.
      if (rule_.bits < 8) return unpackSmall(samples, rule_.bits, width, levels_, out);
      if (rule_.bits == 16) return gray16(samples, width, out);
      for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* p = samples + static_cast<std::size_t>(x) * rule_.stride;
        const std::uint8_t level = levels_[p[0]];
        if (rule_.alphaIndex < 0) {
          out[x] = level;
        } else {
          const std::uint8_t a = p[rule_.alphaIndex];
          out[x] = rule_.premultiplied ? premultipliedOverWhite8(level, a) : overWhite8(level, a);
        }
      }
      return;
    case TiffColour::Rgb:
      return rule_.bits == 16 ? rgb16(samples, width, out) : rgb8(samples, width, out);
    case TiffColour::Cmyk:
      // libtiff's conversion, which the RGBA interface applied for Qt.
      for (std::int32_t x = 0; x < width; ++x, out += 3) {
        const std::uint8_t* p = samples + static_cast<std::size_t>(x) * rule_.stride;
        // Each channel is the light left by its ink, scaled by what black leaves. With p[3] = 55
        // and p[0] = 155, red is 200 * 100 / 255 = 78, truncated.
        const unsigned k = 255u - p[3];
        out[0] = static_cast<std::uint8_t>(k * (255u - p[0]) / 255u);
        out[1] = static_cast<std::uint8_t>(k * (255u - p[1]) / 255u);
        out[2] = static_cast<std::uint8_t>(k * (255u - p[2]) / 255u);
      }
      return;
  }
}

void TiffRowConverter::gray16(const std::uint8_t* samples, std::int32_t width, std::uint8_t* out) const {
  for (std::int32_t x = 0; x < width; ++x) {
    // An offset in samples, which sample16 doubles into bytes; the same holds in rgb16.
    const std::size_t at = static_cast<std::size_t>(x) * rule_.stride;
    const std::uint16_t stored = sample16(samples, at);
    // MinIsWhite is undone before the alpha is applied, so compositing over white sees a level
    // where 65535 is white.
    const std::uint32_t level = rule_.minIsWhite ? 65535u - stored : stored;
    if (rule_.alphaIndex < 0) {
      out[x] = reduce16(level);
    } else {
      const std::uint16_t a = sample16(samples, at + static_cast<std::size_t>(rule_.alphaIndex));
      out[x] = rule_.premultiplied ? premultipliedOverWhite16(level, a) : overWhite16(level, a);
    }
  }
}

void TiffRowConverter::rgb8(const std::uint8_t* samples, std::int32_t width, std::uint8_t* out) const {
  for (std::int32_t x = 0; x < width; ++x, out += 3) {
    const std::uint8_t* p = samples + static_cast<std::size_t>(x) * rule_.stride;
    if (rule_.alphaIndex < 0) {
      std::memcpy(out, p, 3);
    } else {
      const std::uint8_t a = p[rule_.alphaIndex];
      // Alpha is read once per pixel and applied to each channel separately; the flag chooses the
      // formula according to whether the stored colour was already multiplied by it.
      for (int c = 0; c < 3; ++c)
        out[c] = rule_.premultiplied ? premultipliedOverWhite8(p[c], a) : overWhite8(p[c], a);
    }
  }
}

void TiffRowConverter::rgb16(const std::uint8_t* samples, std::int32_t width, std::uint8_t* out) const {
  for (std::int32_t x = 0; x < width; ++x, out += 3) {
    const std::size_t at = static_cast<std::size_t>(x) * rule_.stride;
    if (rule_.alphaIndex < 0) {
      for (std::size_t c = 0; c < 3; ++c) out[c] = reduce16(sample16(samples, at + c));
    } else {
      const std::uint16_t a = sample16(samples, at + static_cast<std::size_t>(rule_.alphaIndex));
      for (std::size_t c = 0; c < 3; ++c) {
        const std::uint16_t v = sample16(samples, at + c);
        out[c] = rule_.premultiplied ? premultipliedOverWhite16(v, a) : overWhite16(v, a);
      }
    }
  }
}

std::array<Rgb, 256> tiffPalette(const std::uint16_t* red, const std::uint16_t* green,
                                 const std::uint16_t* blue, int bits) {
  const int entries = 1 << bits;
  // The scale is settled over all three channels before any entry is converted. A single value of
  // 256 anywhere makes every entry go through reduce16, so the channels cannot end up on different
  // scales.
  bool sixteenBit = false;
  for (int i = 0; i < entries && !sixteenBit; ++i)
    sixteenBit = red[i] > 255 || green[i] > 255 || blue[i] > 255;
  const auto channel = [sixteenBit](std::uint16_t v) {
    return sixteenBit ? reduce16(v) : static_cast<std::uint8_t>(v);
  };
  // Entries from 2^bits up keep their initial value, as the colormap arrays are read for 2^bits
  // entries only.
  std::array<Rgb, 256> palette{};
  for (int i = 0; i < entries; ++i) palette[i] = {channel(red[i]), channel(green[i]), channel(blue[i])};
  return palette;
}

void tiffRgbaToRgb(const std::uint32_t* abgr, std::int32_t width, std::uint8_t* out) {
  for (std::int32_t x = 0; x < width; ++x, out += 3) {
    const std::uint32_t p = abgr[x];
    const std::uint32_t a = TIFFGetA(p);
    out[0] = premultipliedOverWhite8(TIFFGetR(p), a);
    out[1] = premultipliedOverWhite8(TIFFGetG(p), a);
    out[2] = premultipliedOverWhite8(TIFFGetB(p), a);
  }
}

void interleaveTiffPlanes(const std::vector<const std::uint8_t*>& planes, int bytesPerSample,
                          std::int32_t width, std::uint8_t* out) {
  const std::size_t n = planes.size();
  const auto bytes = static_cast<std::size_t>(bytesPerSample);
  // Works plane by plane: plane p starts p samples into the first pixel and advances a whole pixel
  // each step. With three planes of 2-byte samples, plane 1 fills bytes 2-3, then 8-9.
  for (std::size_t p = 0; p < n; ++p) {
    const std::uint8_t* in = planes[p];
    std::uint8_t* o = out + p * bytes;
    for (std::int32_t x = 0; x < width; ++x, in += bytes, o += n * bytes) std::memcpy(o, in, bytes);
  }
}

std::int32_t tiffDotsPerMeter(float resolution, int unit) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative
  // values.
  if (!(resolution > 0)) return 0;
  // The arithmetic of Qt's handler: qRound(res * 100) in float for
  // centimetres, qRound(res * (100 / 2.54)) in double for inches.
  if (unit == RESUNIT_CENTIMETER) {
    const float perMeter = resolution * 100 + 0.5f;
    // The range is tested before the cast, because converting an out-of-range float to an integer
    // is undefined; infinity also ends as 0.
    return perMeter < 2147483647.0f ? static_cast<std::int32_t>(perMeter) : 0;
  }
  if (unit == RESUNIT_INCH) {
    // Adding 0.5 and truncating rounds to nearest, as the value is positive here: 300 per inch is
    // about 11811.02 per metre and yields 11811.
    const double perMeter = resolution * (100 / 2.54) + 0.5;
    return perMeter < 2147483647.0 ? static_cast<std::int32_t>(perMeter) : 0;
  }
  // Without an absolute unit the resolution gives no physical size, so it is reported as unknown.
  return 0;
}

}  // namespace rl
