#pragma once
// How many pixels the LZW data of a GIF frame decodes to, without decoding
// them. Qt's GIF reader fills a frame whose data ends early with whatever it
// likes and reports success; counting tells such a cut-off file apart.
#include <cstdint>
#include <span>

namespace rl {

// data: the frame's sub-blocks (length bytes included) as they follow the
// minimum code size byte. Counts output pixels up to the end code, an invalid
// code or the end of the data, and stops early once limit is reached.
std::uint64_t gifPixelCount(std::span<const std::uint8_t> data, int minCodeSize, std::uint64_t limit);

}  // namespace rl
