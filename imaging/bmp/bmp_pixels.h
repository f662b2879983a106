#pragma once
// Conversions of one stored BMP row into the row forms of row_source.h.
#include <array>
#include <cstdint>

namespace rl {

// A channel value v of a field whose largest value is max, widened to 8
// bits to nearest: v · 255 / max, so that all ones is 255 (0 when max is 0).
constexpr std::uint8_t widenBmpChannel(std::uint32_t v, std::uint32_t max) {
  return max == 0 ? 0 : static_cast<std::uint8_t>((std::uint64_t{v} * 255 + max / 2) / max);
}

// 16- and 32-bit pixels by their masks (red, green, blue, alpha) to r, g, b,
// with alpha composited over white when `withAlpha`.
class BmpMaskedPixels {
 public:
  BmpMaskedPixels(const std::array<std::uint32_t, 4>& masks, int bits, bool withAlpha);
  void toRgb(const std::uint8_t* in, std::int32_t width, std::uint8_t* out) const;

 private:
  struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;
    std::array<std::uint8_t, 256> widened{};  // for fields of at most 8 bits
    explicit Channel(std::uint32_t m = 0);
    std::uint8_t operator()(std::uint32_t pixel) const {
      const std::uint32_t v = (pixel & mask) >> shift;
      return max <= 255 ? widened[v] : widenBmpChannel(v, max);
    }
  };
  std::array<Channel, 4> channels_;
  int bytes_;
  bool withAlpha_;
};

// Whether any pixel of a 16- or 32-bit row has a non-zero value under alphaMask.
bool bmpRowHasAlpha(const std::uint8_t* in, std::int32_t width, int bits, std::uint32_t alphaMask);

// 4-bit indices, high nibble first, to one byte each.
void bmpNibblesToBytes(const std::uint8_t* in, std::int32_t width, std::uint8_t* out);

// Blue, green, red triples to red, green, blue.
void bmpBgrToRgb(const std::uint8_t* in, std::int32_t width, std::uint8_t* out);

}  // namespace rl
