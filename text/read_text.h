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

// Tesseract's mean word confidence. Clean drawing text reads at 85..96;
// line work, hatching and glyphs cut apart read mostly below 60, and
// strings between 60 and 75 come out wrong in a character or two as often
// as not: a wrong TEXT costs the user more than the strokes they can read.
inline constexpr double kMinConfidence = 75.0;

struct ReadString {
  TextEntity text;      // in pixel coordinates
  double length = 0.0;  // how far its ink runs along the baseline, pixels
  double confidence = 0.0;
};

// Reads the sheet's strings and takes the glyphs of those kept out of it.
// Throws Stopped when stop (null: none) says so, between strings.
std::vector<ReadString> readText(SheetBits& sheet, TextReader& reader, const StopCheck* stop);

}  // namespace rl::text
