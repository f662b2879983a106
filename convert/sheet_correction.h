#pragma once
// The correction one sheet is converted with: its rows flipped, the bilinear
// form, or the projective map, which must have its pole off the sheet
// (poleOffSheet, geometry/correction.h).
#include <cstdint>
#include <string>

#include "convert/conversion_options.h"
#include "fault/fault.h"
#include "geometry/correction.h"

namespace rl {

// A projective map whose pole crosses the sheet: "the projective map cannot
// be used on this sheet: its pole (where its denominator is 0) crosses the
// 2000 x 1000 pixels", for people in Japanese.
class PoleOnSheetError : public Fault {
 public:
  PoleOnSheetError(std::int32_t width, std::int32_t height);
};

// Throws PoleOnSheetError.
Correction sheetCorrection(const ConversionOptions& options, std::int32_t width, std::int32_t height);

}  // namespace rl
