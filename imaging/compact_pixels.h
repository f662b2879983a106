#pragma once
// The colour rules every decoder applies on the way to the compact forms:
// alpha composited over white, 16-bit channels reduced to 8.
#include <cstdint>

namespace rl {

// One 8-bit channel c with straight alpha a over white, nearest.
constexpr std::uint8_t overWhite8(std::uint32_t c, std::uint32_t a) {
  return static_cast<std::uint8_t>((c * a + 255u * (255u - a) + 127u) / 255u);
}
// A premultiplied 8-bit channel over white (exact).
constexpr std::uint8_t premultipliedOverWhite8(std::uint32_t c, std::uint32_t a) {
  return static_cast<std::uint8_t>(c + 255u - a);
}
// A 16-bit channel reduced to 8 bits: truncating, so only 65535 gives 255.
constexpr std::uint8_t reduce16(std::uint32_t v) { return static_cast<std::uint8_t>(v / 257u); }
// One 16-bit channel c with straight alpha a over white, nearest, then reduced.
constexpr std::uint8_t overWhite16(std::uint64_t c, std::uint64_t a) {
  return reduce16(static_cast<std::uint32_t>((c * a + 65535u * (65535u - a) + 32767u) / 65535u));
}
// A premultiplied 16-bit channel over white, then reduced.
constexpr std::uint8_t premultipliedOverWhite16(std::uint32_t c, std::uint32_t a) {
  return reduce16(c + 65535u - a);
}

}  // namespace rl
