/*
 * Makes images in memory for tests and turns ink rows back into text. grayRows, rgbRows and
 * bilevelRows lay out packed bytes and a palette, which MemoryRows then hands out one row per
 * readRow call. PictureRows packs a '#' picture into ink words, and drawRows undoes that for a
 * whole source. Both sources only move forward, on a next_ counter. Bit orders differ: bilevel
 * bytes hold the first pixel in the high bit, ink words hold it in the low bit.
 */
#include "tests/ink/memory_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace rl {

MemoryRows::MemoryRows(const RasterInfo& info, std::vector<std::uint8_t> pixels, std::int32_t truncatedAt)
    : pixels_(std::move(pixels)), truncatedAt_(truncatedAt) {
  info_ = info;
  // Tests pixels_ because the parameter has been moved from. With an exact size, readRow needs no
  // bounds check beyond the row number.
  if (static_cast<std::int64_t>(pixels_.size()) != rowBytes(info) * info.height)
    throw std::logic_error("MemoryRows: pixel bytes do not match the size");
}

void MemoryRows::readRow(std::uint8_t* row) {
  // Tested before the end check, so truncatedAt equal to height gives an ImageError, not a
  // logic_error. The default -1 never matches, since next_ starts at 0 and only grows.
  if (next_ == truncatedAt_) throw ImageError(ImageFault::Truncated, next_);
  if (next_ >= info_.height) throw std::logic_error("MemoryRows: read past the last row");
  const std::int64_t bytes = rowBytes(info_);
  std::copy_n(pixels_.begin() + next_ * bytes, bytes, row);
  ++next_;
}

std::array<Rgb, 256> bilevelPalette(Rgb zero, Rgb one) {
  std::array<Rgb, 256> palette{};
  palette[0] = zero;
  palette[1] = one;
  return palette;
}

std::array<Rgb, 256> grayRamp() {
  std::array<Rgb, 256> palette{};
  // The counter is an int because a byte would wrap at 255 and never end the loop.
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    palette[i] = {v, v, v};
  }
  return palette;
}

namespace {

RasterInfo infoOf(std::int32_t width, std::int32_t height, RowFormat format) {
  RasterInfo info;
  info.width = width;
  info.height = height;
  info.format = format;
  return info;
}

}  // namespace

std::unique_ptr<MemoryRows> grayRows(std::int32_t width, std::int32_t height,
                                     std::vector<std::uint8_t> values) {
  RasterInfo info = infoOf(width, height, RowFormat::Indexed8);
  info.palette = grayRamp();
  return std::make_unique<MemoryRows>(info, std::move(values));
}

std::unique_ptr<MemoryRows> rgbRows(std::int32_t width, std::int32_t height, const std::vector<Rgb>& pixels) {
  std::vector<std::uint8_t> bytes;
  for (const Rgb& c : pixels) bytes.insert(bytes.end(), {c.r, c.g, c.b});
  return std::make_unique<MemoryRows>(infoOf(width, height, RowFormat::Rgb24), std::move(bytes));
}

std::unique_ptr<MemoryRows> bilevelRows(std::int32_t width, std::int32_t height,
                                        const std::vector<std::uint8_t>& bits, Rgb zero, Rgb one) {
  RasterInfo info = infoOf(width, height, RowFormat::Bilevel);
  info.palette = bilevelPalette(zero, one);
  const std::int64_t stride = rowBytes(info);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride * height), 0);
  // bits must hold at least width * height entries. Pixel x = 10 goes to byte 1 with mask 0x80 >>
  // 2 = 0x20.
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x)
      if (bits[static_cast<std::size_t>(y) * width + x])
        bytes[static_cast<std::size_t>(y * stride + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return std::make_unique<MemoryRows>(info, std::move(bytes));
}

PictureRows::PictureRows(const std::vector<std::string>& picture) {
  height_ = static_cast<std::int32_t>(picture.size());
  width_ = picture.empty() ? 0 : static_cast<std::int32_t>(picture[0].size());
  const std::int64_t words = inkWordCount(width_);
  words_.assign(static_cast<std::size_t>(words * height_), 0);
  for (std::int32_t y = 0; y < height_; ++y) {
    if (static_cast<std::int32_t>(picture[y].size()) != width_)
      throw std::logic_error("PictureRows: ragged rows");
    // Pixel x = 70 is bit 6 of word 1. The 1 is an InkWord because shifting a plain int by up to
    // 63 would be undefined.
    for (std::int32_t x = 0; x < width_; ++x)
      if (picture[y][x] == '#')
        words_[static_cast<std::size_t>(y * words + x / 64)] |= InkWord{1} << (x % 64);
  }
}

const InkWord* PictureRows::next() {
  // next_ stays at height_ after the end, so rowsPulled() counts rows and not the calls that found
  // none.
  if (next_ == height_) return nullptr;
  return words_.data() + inkWordCount(width_) * next_++;
}

std::vector<std::string> drawRows(InkRows& rows) {
  std::vector<std::string> picture;
  const std::int64_t words = inkWordCount(rows.width());
  while (const InkWord* row = rows.next()) {
    std::string text(static_cast<std::size_t>(rows.width()), '.');
    for (std::int32_t x = 0; x < rows.width(); ++x)
      if ((row[x / 64] >> (x % 64)) & 1) text[x] = '#';
    // At width 70 the last word has 6 used bits, and shifting them out must leave 0. A multiple of
    // 64 has no spare bits, and a shift by 0 would report real ink.
    if (words > 0 && rows.width() % 64 != 0) {
      EXPECT_EQ(row[words - 1] >> (rows.width() % 64), 0u) << "ink past the width in row " << picture.size();
    }
    picture.push_back(text);
  }
  return picture;
}

RandomSheet randomLitSheet(std::int32_t width, std::int32_t height, RowFormat format, int light, int noise,
                           std::mt19937& rng) {
  RandomSheet sheet;
  RasterInfo& info = sheet.info;
  info.width = width;
  info.height = height;
  info.format = format;
  for (auto& c : info.palette)
    c = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
         static_cast<std::uint8_t>(rng())};
  sheet.bytes.resize(static_cast<std::size_t>(rowBytes(info) * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // For light 200 on a 10 x 10 sheet, the bottom right pixel gets 200 - 18 * 120 / 20 = 92
      // before noise. The test on noise avoids a remainder by zero.
      const int lit =
          light - (x + y) * 120 / (width + height) - (noise > 0 ? static_cast<int>(rng() % noise) : 0);
      const bool mark = rng() % 5 == 0;
      std::uint8_t* row = sheet.bytes.data() + y * rowBytes(info);
      if (format == RowFormat::Bilevel) {
        if (mark) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      } else if (format == RowFormat::Indexed8) {
        row[x] = static_cast<std::uint8_t>(mark ? rng() % 256 : lit);
      } else {
        // Unmarked channels step down by 0, 5 and 10 from lit, held at 0 or above; a marked pixel
        // draws each channel separately.
        for (int k = 0; k < 3; ++k)
          row[3 * x + k] = static_cast<std::uint8_t>(mark ? rng() % 256 : std::max(0, lit - 5 * k));
      }
    }
  return sheet;
}

}  // namespace rl
