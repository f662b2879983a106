/*
 * Builds BMP files in memory for decoder tests, valid or deliberately wrong. bmpRows and bmpRle
 * turn a pixel function into stored bytes, which a test puts into a fixture's data; bmpBytes then
 * lays out file header, info header, masks, palette and that data without checking that they
 * agree. The byte writers are little-endian whatever the host.
 */
#include "tests/imaging/bmp_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace rl::test {

namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> bmpBytes(const BmpFixture& bmp) {
  std::vector<std::uint8_t> info;
  put32(info, static_cast<std::uint32_t>(bmp.headerSize));
  // The 12-byte header has 16-bit sizes and none of the later fields, so compression, resolution
  // and colour count are not written.
  if (bmp.headerSize == 12) {
    put16(info, static_cast<std::uint32_t>(bmp.width));
    put16(info, static_cast<std::uint32_t>(bmp.height));
    put16(info, 1);
    put16(info, static_cast<std::uint32_t>(bmp.bits));
  } else {
    put32(info, static_cast<std::uint32_t>(bmp.width));
    put32(info, static_cast<std::uint32_t>(bmp.height));
    put16(info, 1);
    put16(info, static_cast<std::uint32_t>(bmp.bits));
    if (bmp.headerSize >= 40) {
      put32(info, bmp.compression);
      put32(info, static_cast<std::uint32_t>(bmp.data.size()));
      put32(info, static_cast<std::uint32_t>(bmp.pelsPerMeterX));
      put32(info, static_cast<std::uint32_t>(bmp.pelsPerMeterY));
      put32(info, bmp.colorsUsed);
      put32(info, 0);
    }
    const bool os2 = bmp.headerSize == 64;
    // Headers of 52 bytes hold three masks and longer ones four, except the 64-byte OS/2 header,
    // which has other fields there. A 40-byte header gets its masks behind it, so they are not
    // counted in its size.
    const int masksInHeader = os2 || bmp.headerSize < 52 ? 0 : bmp.headerSize == 52 ? 3 : 4;
    const int masksAfter = bmp.headerSize == 40 && bmp.compression == 3   ? 3
                           : bmp.headerSize == 40 && bmp.compression == 6 ? 4
                                                                          : 0;
    for (int i = 0; i < masksInHeader + masksAfter; ++i) put32(info, bmp.masks[static_cast<std::size_t>(i)]);
    // Zeros fill the header to its claimed size: a 124-byte one has 40 + 16 = 56 bytes by now and
    // gets 68 more. A claim shorter than what is written cuts nothing off.
    const std::size_t end = static_cast<std::size_t>(bmp.headerSize) + 4u * static_cast<unsigned>(masksAfter);
    if (info.size() < end) info.resize(end, 0);
  }
  for (const Rgb& c : bmp.palette) {
    info.insert(info.end(), {c.b, c.g, c.r});
    if (bmp.headerSize != 12) info.push_back(0);
  }

  const auto offset = static_cast<std::uint32_t>(14 + info.size());
  std::vector<std::uint8_t> out{'B', 'M'};
  put32(out, offset + static_cast<std::uint32_t>(bmp.data.size()));
  put32(out, 0);
  // An offset set by the test changes only this field; the pixel data stays right behind the
  // palette.
  put32(out, bmp.dataOffset.value_or(offset));
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), bmp.data.begin(), bmp.data.end());
  return out;
}

std::vector<std::uint8_t> bmpRows(std::int32_t width, std::int32_t height, int bits,
                                  const std::function<std::uint32_t(int x, int y)>& value) {
  // Rounds the row's bits up to whole 32-bit words: 67 pixels of 1 bit give 98 / 32 = 3 words, 12
  // bytes.
  const std::size_t stride = (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32 * 4;
  const int rows = std::abs(height);
  std::vector<std::uint8_t> out;
  for (int i = 0; i < rows; ++i) {
    const int y = height < 0 ? i : rows - 1 - i;
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = value(x, y);
      if (bits < 8) {
        const int bit = x * bits;
        // The leftmost pixel takes the highest bits: at 4 bits, pixel 0 is shifted by 4 and pixel
        // 1 by 0.
        row[static_cast<std::size_t>(bit / 8)] |= static_cast<std::uint8_t>(v << (8 - bits - bit % 8));
      } else {
        for (int b = 0; b < bits / 8; ++b)
          row[static_cast<std::size_t>(x * (bits / 8) + b)] = static_cast<std::uint8_t>(v >> (8 * b));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

std::vector<std::uint8_t> bmpRle(std::int32_t width, std::int32_t height, bool fourBit,
                                 const std::function<std::uint32_t(int x, int y)>& value) {
  std::vector<std::uint8_t> out;
  const auto index = [&](int x, int y) { return static_cast<std::uint8_t>(value(x, y)); };
  for (int y = height - 1; y >= 0; --y) {
    const auto sameFrom = [&](int x) {
      int n = 1;
      while (x + n < width && n < 255 && index(x + n, y) == index(x, y)) ++n;
      return n;
    };
    for (int x = 0; x < width;) {
      const int same = sameFrom(x);
      // Absolute counts 0 to 2 are escape codes, so the last one or two pixels of a row must be
      // encoded runs.
      if (same >= 3 || width - x < 3) {
        const int n = std::min(same, width - x);
        const std::uint8_t v = index(x, y);
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(n), fourBit ? static_cast<std::uint8_t>(v << 4 | v) : v});
        x += n;
        continue;
      }
      int n = 0;  // an absolute run up to the next stretch of equal indices
      while (x + n < width && n < 254 && (n < 3 || sameFrom(x + n) < 3)) ++n;
      out.insert(out.end(), {0, static_cast<std::uint8_t>(n)});
      const std::size_t start = out.size();
      for (int i = 0; i < n; ++i) {
        if (!fourBit)
          out.push_back(index(x + i, y));
        else if (i % 2 == 0)
          out.push_back(static_cast<std::uint8_t>(index(x + i, y) << 4));
        else
          out.back() |= index(x + i, y);
      }
      // Absolute runs are padded to 16 bits: five 4-bit indices take 3 bytes and one zero.
      if ((out.size() - start) % 2) out.push_back(0);
      x += n;
    }
    out.insert(out.end(), {0, static_cast<std::uint8_t>(y == 0 ? 1 : 0)});
  }
  return out;
}

bool writeBmpFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace rl::test
