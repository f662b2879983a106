#pragma once
// The PNG decoder of the imaging layer, on libspng.
//
// Reads every colour type and bit depth of PNG 1.2 (png_layout.h says what
// each becomes) and the pHYs resolution: pixels per metre as dots per metre,
// 0 for an aspect ratio only. A plain image is decoded row by row, straight
// into the caller's row where the file's layout already is the compact one;
// an Adam7-interlaced image is held once, at its compact size, its passes
// scattered into it.
//
// What is refused, and how:
// - no PNG signature: NotAnImage; a header spng rejects: NotAnImage;
//   compression, filter or interlace methods other than 0 (and 1 for
//   interlace), or an unknown critical chunk: UnsupportedCompression or
//   UnsupportedFormat.
// - a row over kMaxRowBytes, an interlaced image over kMaxHeldBytes:
//   TooLarge; an interlaced image the file is too short to hold even at
//   deflate's greatest ratio: Truncated at row 0, before anything is held.
// - pixel data that ends early (the file cut, the zlib stream or the IDAT
//   chunks ending): Truncated at the first row not produced. An interlaced
//   image names its first row not complete.
// - bad compressed data or filter types, a CRC error in a critical chunk:
//   Corrupt at the row being decoded. Ancillary chunks with errors or bad
//   CRCs are dropped, as libpng does.
// - after the pixel data: a missing IEND (or anything after the last IDAT)
//   is no fault; a bad CRC on the last IDAT is Corrupt, and a chunk that
//   claims to run past the end of the file is Truncated (both with row -1),
//   raised on the last row.
// Metadata chunks are skipped unread (png_stream.h), so no chunk length a
// file claims is ever reserved.
#include <memory>
#include <string>

#include "imaging/row_source.h"

namespace rl {

// Opens a PNG file by its content. Throws ImageError.
std::unique_ptr<RowSource> openPngRows(const std::string& path);

}  // namespace rl
