#pragma once
// Where the first frame of a GIF lands on its logical screen, and the
// palette of the rows, as the program read GIFs through Qt before:
// - the image is the logical screen; a zero screen width or height is the
//   frame's right or bottom edge instead;
// - the frame sits at its offset, clipped to the screen: a 1 × 1 screen
//   holding a huge frame is a 1 × 1 image;
// - the palette is the frame's local colour table, else the global one;
//   entries neither gives are white, and so is the transparent index;
// - the screen outside the frame is white when the frame has a transparent
//   index, else the background colour: the global table's entry at the
//   background index, white without one. (Qt left it black when the file had
//   no global table, and took it from the not yet read local table when the
//   frame had one.) It is shown by a palette entry of that colour; when the
//   palette has none (a full local table without it) and the frame leaves
//   some of the screen uncovered, the rows are RGB.
#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <optional>

#include "imaging/rgb.h"

namespace rl {

struct GifScreen {
  std::int32_t width = 0;  // of the image
  std::int32_t height = 0;
  std::int32_t left = 0;  // of the frame
  std::int32_t top = 0;
  std::int32_t frameWidth = 0;
  std::int32_t frameHeight = 0;
  std::int32_t columns = 0;  // of the frame that lie on the screen, from its left
  std::int32_t rows = 0;     // and from its top
  std::uint8_t outside = 0;  // the palette index of the screen outside the frame
  // The colour outside the frame, when no palette entry has it.
  std::optional<Rgb> outsideColour;
  std::array<Rgb, 256> palette{};
};

// gif has read the first image descriptor; transparent is the index its
// graphic control extension names, or -1.
GifScreen gifScreen(const GifFileType& gif, int transparent);

}  // namespace rl
