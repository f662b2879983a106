#pragma once
// Text read as text: the strings of the sheet found (text_strings.h), each
// cut out upright in the directions it may run and read, the reading with
// the best confidence kept. A string read with at least kMinConfidence
// becomes a TEXT and its glyphs leave the sheet, so that the trace does not
// draw them again; the rest stays ink and is traced as strokes.
#include <string>
#include <vector>

#include "geometry/entities.h"
#include "text/sheet_bits.h"
#include "text/text_reader.h"

namespace rl::text {

// Tesseract's mean word confidence. Clean drawing text reads at 85..96, and
// Japanese with 一 or 図 among its words at 65..75 (one word of a few, read
// right, at 30..60); hatching, dashes and glyphs cut apart read below 60.
// On the bench's strings 65 keeps 944 of 945 read right against 16 of 18
// read wrong, 75 only 906 against 11: below 65 wrong readings would rise
// faster than right ones, and a wrong TEXT costs more than its strokes.
inline constexpr double kMinConfidence = 65.0;

struct ReadString {
  TextEntity text;      // in pixel coordinates
  double length = 0.0;  // how far its ink runs along the baseline, pixels
  double confidence = 0.0;
};

// Reads the sheet's strings and takes the glyphs of those kept out of it.
// Throws Stopped when stop (null: none) says so, between strings.
std::vector<ReadString> readText(SheetBits& sheet, TextReader& reader, const StopCheck* stop);

}  // namespace rl::text
