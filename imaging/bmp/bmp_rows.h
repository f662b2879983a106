#pragma once
// The BMP decoder of the imaging layer, without any image library.
//
// Reads every header version (OS/2 1.x core, OS/2 2.x short and full,
// Windows 3 to V5), 1, 4, 8, 16, 24 and 32 bits, uncompressed, RLE8, RLE4,
// bit fields and alpha bit fields, bottom-up and top-down. Rows come out
// top to bottom: an uncompressed file is read at each row's own offset, in
// bounded batches, never whole; RLE is indexed once, then decoded row by
// row (bmp_rle.h).
//
// What comes out:
// - 1 bit: Bilevel with palette[0], [1]; 4 and 8 bits (also RLE): Indexed8;
//   16, 24, 32 bits: Rgb24. An RLE8 image with a full palette without white
//   whose codes skip pixels comes out Rgb24, so that skipped pixels can be
//   white.
// - Palette entries the file does not give, and so indices past them, are
//   white. Pixels the RLE codes skip (delta, early end of line or bitmap)
//   are white paper.
// - Bit fields widen to 8 bits to nearest so that all ones is 255.
// - An alpha mask (bit fields, or a V3+ header's 0xFF000000 on plain 32
//   bits) composites straight alpha over white, unless every alpha value in
//   the file is 0: that means no alpha.
// - Resolution: pels per metre as dots per metre (0 when not positive).
// - A row is there when its pixel bytes are, padding or not. The first
//   output row whose bytes are missing throws Truncated with its number: in
//   a bottom-up file the missing rows are the top ones, so that is row 0. An
//   RLE stream cut before its image ends throws Truncated at row 0.
#include <memory>
#include <string>

#include "imaging/row_source.h"

namespace rl {

// Opens a BMP file by its content. Throws ImageError (bmp_header.h lists the
// header faults; CannotOpen with the system's reason).
std::unique_ptr<RowSource> openBmpRows(const std::string& path);

}  // namespace rl
