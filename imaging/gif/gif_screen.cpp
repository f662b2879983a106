#include "imaging/gif/gif_screen.h"

#include <algorithm>
#include <limits>

namespace rl {

namespace {

constexpr Rgb kWhite{255, 255, 255};

int distance(Rgb a, Rgb b) {
  const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
  return r * r + g * g + bl * bl;
}

std::uint8_t nearestIndex(const std::array<Rgb, 256>& palette, Rgb colour) {
  std::size_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < palette.size() && bestDistance > 0; ++i) {
    const int d = distance(palette[i], colour);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return static_cast<std::uint8_t>(best);
}

Rgb colourOf(const ColorMapObject& table, int index) {
  const GifColorType& c = table.Colors[index];
  return {c.Red, c.Green, c.Blue};
}

}  // namespace

GifScreen gifScreen(const GifFileType& gif, int transparent) {
  const GifImageDesc& frame = gif.Image;
  GifScreen s;
  s.left = frame.Left;
  s.top = frame.Top;
  s.frameWidth = frame.Width;
  s.frameHeight = frame.Height;
  s.width = gif.SWidth > 0 ? gif.SWidth : frame.Left + frame.Width;
  s.height = gif.SHeight > 0 ? gif.SHeight : frame.Top + frame.Height;
  s.columns = std::clamp(s.width - s.left, 0, s.frameWidth);
  s.rows = std::clamp(s.height - s.top, 0, s.frameHeight);

  const ColorMapObject* table = frame.ColorMap ? frame.ColorMap : gif.SColorMap;
  if (table)
    for (int i = 0; i < std::min(table->ColorCount, 256); ++i)
      s.palette[static_cast<std::size_t>(i)] = colourOf(*table, i);
  if (transparent >= 0) {
    s.palette[static_cast<std::size_t>(transparent)] = kWhite;
    s.outside = static_cast<std::uint8_t>(transparent);
    return s;
  }
  const ColorMapObject* global = gif.SColorMap;
  const int background = gif.SBackGroundColor;
  s.outside = nearestIndex(
      s.palette, global && background < global->ColorCount ? colourOf(*global, background) : kWhite);
  return s;
}

}  // namespace rl
