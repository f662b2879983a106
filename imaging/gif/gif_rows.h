#pragma once
// The GIF decoder of the imaging layer, on giflib.
//
// The first frame only, on its logical screen (gif_screen.h: size, offset,
// palette, the area around the frame), as Indexed8; GIF states no
// resolution, so dots per metre are 0. A plain frame is decoded row by row
// as the rows are asked for; an interlaced one is held once, at 8 bits, for
// the rows that lie on the screen.
//
// What is refused, and how:
// - no GIF87a or GIF89a signature: NotAnImage; a file with no image, or an
//   image of no pixels: NotAnImage.
// - an interlaced frame over kMaxHeldBytes: TooLarge; one the rest of the
//   file is too short to hold even at LZW's greatest ratio: Truncated at
//   the frame's first row, before anything is held.
// - pixel data that ends early (the file cut, the sub-blocks ending, or the
//   end code coming before the frame's last pixel): Truncated at the first
//   row not produced; a header or extension cut short: Truncated at row 0.
// - any other error giflib finds: Corrupt, with giflib's reason.
// A frame whose pixels are all there is read whatever follows it, even
// nothing. Nothing is printed.
#include <memory>
#include <string>

#include "imaging/row_source.h"

namespace rl {

// Opens a GIF file by its content. Throws ImageError.
std::unique_ptr<RowSource> openGifRows(const std::string& path);

}  // namespace rl
