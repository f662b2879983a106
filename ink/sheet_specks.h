#pragma once
// The speck size chosen from the sheet's own strokes.
#include "imaging/stop_check.h"
#include "ink/ink_rows.h"

namespace rl {

// Speck removal chosen from the sheet. The strokes' width w is the lower
// median of the lengths of every horizontal and vertical run of ink (a
// vertical run reaching the last row counted as it stands; 1 when there is
// no ink). A drawn dot is at least as wide as the strokes, so a spot of
// fewer pixels than a disc w + 1 across is a speck:
//   size = min(kMaxSheetSpeckSize, ⌊785 · (w + 1)² / 1000⌋),
// and ink within a stroke's width of other ink belongs to it (a broken
// stroke's pieces, a letter's dot): gap = min(kMaxSheetSpeckGap, w).
struct SheetSpecks {
  int size = 0;
  int gap = 1;
  int strokeWidth = 1;
  friend bool operator==(const SheetSpecks&, const SheetSpecks&) = default;
};
inline constexpr int kMaxSheetSpeckSize = 100;
inline constexpr int kMaxSheetSpeckGap = 4;
// Reads every row that `rows` still has. Throws Stopped when stop (null:
// none) says so, every kStopCheckRows rows, and what the rows throw.
SheetSpecks sheetSpecks(InkRows& rows, const StopCheck* stop = nullptr);

}  // namespace rl
