#include "convert/sheet_correction.h"

namespace rl {
namespace {

std::string sizeText(std::int32_t width, std::int32_t height, const char* by) {
  return std::to_string(width) + by + std::to_string(height);
}

}  // namespace

PoleOnSheetError::PoleOnSheetError(std::int32_t width, std::int32_t height)
    : Fault(FaultKind::Usage,
            "the projective map cannot be used on this sheet: its pole (where its denominator is 0) crosses "
            "the " +
                sizeText(width, height, " x ") + " pixels",
            "射影変換の極（分母が 0 になる直線）が画像（" + sizeText(width, height, " × ") +
                " 画素）の中を通るため、この画像には使えません") {}

Correction sheetCorrection(const Transform& transform, std::int32_t width, std::int32_t height) {
  const Correction correction = Correction::of(transform, height);
  if (!correction.mapsSheet(width, height)) throw PoleOnSheetError(width, height);
  return correction;
}

}  // namespace rl
