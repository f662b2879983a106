/*
 * Turns giflib's frame descriptor and colour tables into the geometry and the 256-entry palette
 * used for the rows. The order of the steps matters: the visible part is derived from the screen
 * size, and the background colour is searched for in the palette once it is filled.
 */
#include "imaging/gif/gif_screen.h"

#include <algorithm>

namespace rl {

namespace {

constexpr Rgb kWhite{255, 255, 255};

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
  // Clamping keeps a frame that starts past the edge from going negative: on a screen 10 wide,
  // left 12 gives 0 columns, and left 4 with a frame of 20 gives 6.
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
  const Rgb colour = global && background < global->ColorCount ? colourOf(*global, background) : kWhite;
  const auto entry = std::find(s.palette.begin(), s.palette.end(), colour);
  // Any offset, or a frame ending short of the right or bottom edge, leaves some screen uncovered.
  // If nothing is uncovered, a missing colour does not matter and outside keeps 0.
  const bool screenOutside =
      s.left > 0 || s.top > 0 || s.columns < s.width - s.left || s.rows < s.height - s.top;
  if (entry == s.palette.end() && screenOutside)
    s.outsideColour = colour;
  else if (entry != s.palette.end())
    s.outside = static_cast<std::uint8_t>(entry - s.palette.begin());
  return s;
}

}  // namespace rl
