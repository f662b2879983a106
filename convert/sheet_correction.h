#pragma once
// The correction one sheet is converted with: Correction::of its transform,
// where a projective map must have its pole off the sheet (poleOffSheet,
// geometry/correction.h).
#include <cstdint>
#include <string>

#include "fault/fault.h"
#include "geometry/correction.h"
#include "geometry/transform.h"

namespace rl {

// A projective map whose pole crosses the sheet: "the projective map cannot
// be used on this sheet: its pole (where its denominator is 0) crosses the
// 2000 x 1000 pixels", for people in Japanese.
class PoleOnSheetError : public Fault {
 public:
  PoleOnSheetError(std::int32_t width, std::int32_t height);
};

// Throws PoleOnSheetError.
Correction sheetCorrection(const Transform& transform, std::int32_t width, std::int32_t height);

}  // namespace rl
