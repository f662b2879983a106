#pragma once
// A first pass over a sheet kept for its second, so that the image is decoded
// once.
//
// The automatic rule's first pass: as the rows pass on their way to the histogram they are
// written to an unlinked temporary file (nothing is left behind, whatever
// ends the process), then read back for the fixed rule. Colour rows are kept
// as their lightness L, one byte a pixel, which the fixed rule reads exactly
// as it reads the colours (L of gray v is v); bilevel and indexed rows as
// they are, never widened. Only a few rows are held in memory.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/row_source.h"
#include "imaging/stop_check.h"
#include "ink/ink_rows.h"
#include "ink/sheet_specks.h"

namespace rl {

struct SpooledPass {
  std::array<std::uint64_t, 256> histogram{};
  // The rows again, for a fixed rule; null when the temporary file could not
  // be made or written (a full disk): the image must then be opened again.
  std::unique_ptr<RowSource> replay;
};

// Counts the lightness histogram of every row of source (lightnessHistogram)
// while keeping the rows in a temporary file in folder. Throws what the
// source throws, and Stopped when stop says so.
SpooledPass countAndSpool(std::unique_ptr<RowSource> source, const std::string& folder,
                          const StopCheck* stop);

// The speck size chosen from the sheet: the ink, measured by sheetSpecks as
// it passes, is kept at one bit a pixel in a temporary file in folder and
// read back, so the white rule works once and the speck filter reads the
// very rows that were measured.
struct SpooledInk {
  SheetSpecks specks;
  // The ink again; null when the temporary file could not be made or
  // written: the sheet must then be read again.
  std::unique_ptr<InkRows> replay;
};

// Reads every row of ink. Throws what the rows throw, and Stopped when stop
// says so.
SpooledInk measureAndSpool(std::unique_ptr<InkRows> ink, const std::string& folder, const StopCheck* stop);

}  // namespace rl
