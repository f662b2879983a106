#pragma once
// Writes BMP files of any header version, bit count and compression for the
// BMP decoder's tests, with every field under the test's control.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imaging/kit/stored_image.h"

namespace rl::test {

struct BmpFixture {
  int headerSize = 40;  // 12, 16, 40, 52, 56, 64, 108 or 124 (or any, to test refusals)
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative: top-down
  int bits = 24;
  std::uint32_t compression = 0;
  std::vector<Rgb> palette;      // 3-byte entries after a 12-byte header, 4-byte otherwise
  std::uint32_t colorsUsed = 0;  // the header field as written
  // Red, green, blue, alpha: inside a header of 52+ bytes (alpha from 56),
  // after a 40-byte one for bit fields (3) and alpha bit fields (4).
  std::array<std::uint32_t, 4> masks{};
  std::int32_t pelsPerMeterX = 0;
  std::int32_t pelsPerMeterY = 0;
  std::vector<std::uint8_t> data;           // pixel data exactly as stored
  std::optional<std::uint32_t> dataOffset;  // bfOffBits; right after the palette when unset
};

std::vector<std::uint8_t> bmpBytes(const BmpFixture& bmp);

// Stored rows, padded to 4 bytes, in the file's order (bottom-up unless
// height < 0) of an image whose pixel (x, y), y from the top, is value(x, y):
// an index for 1 to 8 bits, the little-endian word for 16 and 32 bits, and
// 0xRRGGBB for 24 bits.
std::vector<std::uint8_t> bmpRows(std::int32_t width, std::int32_t height, int bits,
                                  const std::function<std::uint32_t(int x, int y)>& value);

// RLE8 or RLE4 codes of an image whose pixel (x, y), y from the top, has
// index value(x, y): encoded runs for three or more equal indices, absolute
// runs for other stretches of three or more, short encoded runs otherwise;
// an end of line after every row but the top one, which ends the bitmap.
std::vector<std::uint8_t> bmpRle(std::int32_t width, std::int32_t height, bool fourBit,
                                 const std::function<std::uint32_t(int x, int y)>& value);

// Writes bytes to path; false on failure.
bool writeBmpFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace rl::test
