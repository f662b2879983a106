#pragma once
// Qt's BMP and GIF readers return whatever part of a cut-off file they could
// decode, without an error. These checks tell from the file's own structure
// whether its first image is all there, so that a truncated file is refused
// rather than drawn and converted with its missing rows as blank paper.
#include <cstdint>
#include <span>

namespace rl {

// An uncompressed BMP holds every row its header claims; an RLE one reaches
// its end-of-bitmap code. False for a header too short to tell.
bool bmpIsComplete(std::span<const std::uint8_t> file);

// The first image's data blocks of a GIF end, with their terminator, inside
// the file.
bool gifIsComplete(std::span<const std::uint8_t> file);

// Every chunk of a PNG up to IEND lies inside the file. libpng reserves the
// length a chunk claims before reading it, so a file of a few hundred bytes
// claiming a gigabyte-long chunk would cost that much memory only to fail at
// the end of the file, as Qt's reader refuses a cut-off PNG anyway.
bool pngIsComplete(std::span<const std::uint8_t> file);

}  // namespace rl
