#pragma once
// The TIFF decoder: the first image (directory) of a TIFF or BigTIFF file as
// a row source, read through libtiff one strip, scanline or row of tiles at a
// time.
//
// Rows come out in the compact forms of row_source.h:
// - 1-bit gray (MinIsWhite or MinIsBlack) stays Bilevel, its palette
//   honouring the photometric;
// - 2-, 4-, 8- and 16-bit gray become Indexed8 over a gray ramp;
// - palette images become Indexed8 with the file's colormap;
// - RGB, CMYK, YCbCr and the colour spaces only libtiff's RGBA interface
//   reads become Rgb24, alpha composited over white.
// - an unspecified extra sample (ExtraSamples 0) is ignored, not alpha.
// The Orientation tag is applied (row_orientation.h): 2 mirrors each row,
// 3 and 4 read whole strips or rows of tiles bottom up, the others (and 3 or
// 4 with a strip too large to hold) hold the image once at its compact size.
// A codec's warning that it made up pixels for damaged data (libtiff's fax
// "Line length mismatch", libjpeg's "Premature end of JPEG file", ...) makes
// the file Corrupt with that warning as the reason.
#include <memory>
#include <string>

#include "imaging/row_source.h"

namespace rl {

// Opens a TIFF file. Throws ImageError: CannotOpen, NotAnImage (no TIFF
// signature), UnsupportedCompression (a codec libtiff was built without),
// UnsupportedFormat, TooLarge (a row, strip or row of tiles beyond the
// limits), Truncated or Corrupt (the directory cannot be read).
std::unique_ptr<RowSource> openTiffRows(const std::string& path);

}  // namespace rl
