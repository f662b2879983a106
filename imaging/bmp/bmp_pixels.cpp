/*
 * Turns one stored BMP row into index bytes or red, green, blue triples. For masked pixels the
 * per-channel tables are built once, and each row then costs a lookup per channel, with blending
 * over white only when alpha is in use. No converter keeps state between rows; each relies on the
 * caller for an input row that holds all its pixel bytes.
 */
#include "imaging/bmp/bmp_pixels.h"

#include <bit>

#include "imaging/compact_pixels.h"

namespace rl {

namespace {

std::uint32_t pixelAt(const std::uint8_t* p, int bytes) {
  std::uint32_t v = p[0] | std::uint32_t{p[1]} << 8;
  if (bytes == 4) v |= std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
  return v;
}

}  // namespace

// A zero mask gives max 0, so the channel reads as 0. Mask 0x07E0 gives shift 5 and max 63, and
// value 32 widens to (32 · 255 + 31) / 63 = 130.
BmpMaskedPixels::Channel::Channel(std::uint32_t m)
    : mask(m), shift(m ? std::countr_zero(m) : 0), max(m >> shift) {
  if (max <= 255)
    for (std::uint32_t v = 0; v <= max; ++v) widened[v] = widenBmpChannel(v, max);
}

BmpMaskedPixels::BmpMaskedPixels(const std::array<std::uint32_t, 4>& masks, int bits, bool withAlpha)
    : channels_{Channel(masks[0]), Channel(masks[1]), Channel(masks[2]), Channel(withAlpha ? masks[3] : 0)},
      bytes_(bits / 8),
      withAlpha_(withAlpha) {}

void BmpMaskedPixels::toRgb(const std::uint8_t* in, std::int32_t width, std::uint8_t* out) const {
  for (std::int32_t x = 0; x < width; ++x, in += bytes_, out += 3) {
    const std::uint32_t p = pixelAt(in, bytes_);
    const std::uint8_t r = channels_[0](p);
    const std::uint8_t g = channels_[1](p);
    const std::uint8_t b = channels_[2](p);
    if (withAlpha_) {
      const std::uint8_t a = channels_[3](p);
      out[0] = overWhite8(r, a);
      out[1] = overWhite8(g, a);
      out[2] = overWhite8(b, a);
    } else {
      out[0] = r;
      out[1] = g;
      out[2] = b;
    }
  }
}

bool bmpRowHasAlpha(const std::uint8_t* in, std::int32_t width, int bits, std::uint32_t alphaMask) {
  const int bytes = bits / 8;
  for (std::int32_t x = 0; x < width; ++x, in += bytes)
    if (pixelAt(in, bytes) & alphaMask) return true;
  return false;
}

void bmpNibblesToBytes(const std::uint8_t* in, std::int32_t width, std::uint8_t* out) {
  // Stops before an odd last pixel, whose partner nibble is padding: width 5 takes two pairs, then
  // out[4] from the third byte.
  for (std::int32_t x = 0; x + 1 < width; x += 2, ++in) {
    out[x] = *in >> 4;
    out[x + 1] = *in & 0x0F;
  }
  if (width & 1) out[width - 1] = *in >> 4;
}

void bmpBgrToRgb(const std::uint8_t* in, std::int32_t width, std::uint8_t* out) {
  for (std::int32_t x = 0; x < width; ++x, in += 3, out += 3) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
  }
}

}  // namespace rl
