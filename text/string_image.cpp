#include "text/string_image.h"

#include <algorithm>
#include <cmath>

namespace rl::text {
namespace {

// The string's own ink over its box on the sheet.
class StringMask {
 public:
  StringMask(const GlyphSet& set, const TextString& string) {
    left_ = top_ = INT32_MAX;
    std::int32_t right = INT32_MIN, bottom = INT32_MIN;
    for (const std::int32_t i : string.glyphs) {
      const Glyph& g = set.glyphs[i];
      left_ = std::min(left_, g.left);
      top_ = std::min(top_, g.top);
      right = std::max(right, g.right);
      bottom = std::max(bottom, g.bottom);
    }
    width_ = right - left_ + 1;
    height_ = bottom - top_ + 1;
    bits_.assign(static_cast<std::size_t>(width_) * height_, 0);
    for (const std::int32_t i : string.glyphs)
      for (const GlyphRun& r : set.glyphs[i].runs)
        std::fill_n(bits_.begin() + (r.y - top_) * std::int64_t{width_} + (r.first - left_),
                    r.last - r.first + 1, 1);
  }
  bool at(double x, double y) const {
    const auto c = static_cast<std::int32_t>(std::floor(x + 0.5)) - left_;
    const auto r = static_cast<std::int32_t>(std::floor(y + 0.5)) - top_;
    return c >= 0 && r >= 0 && c < width_ && r < height_ && bits_[r * std::int64_t{width_} + c];
  }

 private:
  std::int32_t left_, top_, width_ = 0, height_ = 0;
  std::vector<std::uint8_t> bits_;
};

}  // namespace

GrayImage uprightImage(const GlyphSet& set, const TextString& string, const StringFrame& frame,
                       double readingHeight) {
  const StringMask mask(set, string);
  const double scale = std::clamp(readingHeight / std::max(frame.height(), 1.0), 0.25, 8.0);
  const double margin = readingHeight / 2;
  GrayImage image;
  image.width = static_cast<std::int32_t>(std::ceil((frame.uMax - frame.uMin) * scale + 2 * margin));
  image.height = static_cast<std::int32_t>(std::ceil((frame.bottom - frame.top) * scale + 2 * margin));
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 255);
  const double c = std::cos(frame.angle), s = std::sin(frame.angle);
  for (std::int32_t j = 0; j < image.height; ++j) {
    for (std::int32_t i = 0; i < image.width; ++i) {
      int ink = 0;
      for (const double dj : {0.125, 0.375, 0.625, 0.875}) {
        for (const double di : {0.125, 0.375, 0.625, 0.875}) {
          const double u = frame.uMin + (i + di - margin) / scale;
          const double v = frame.top + (j + dj - margin) / scale;
          ink += mask.at(u * c - v * s, u * s + v * c);
        }
      }
      image.pixels[static_cast<std::size_t>(j) * image.width + i] =
          static_cast<std::uint8_t>(255 - ink * 255 / 16);
    }
  }
  return image;
}

}  // namespace rl::text
