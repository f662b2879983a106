/*
 * Fits an image into a rectangle by comparing both axis ratios and centring on the axis with the
 * smaller one.
 */
#include "imaging/kit/image_placement.h"

namespace rl {

bool placeImage(std::int64_t imageWidth, std::int64_t imageHeight, const IKRect& rect,
                ImagePlacement& placement) {
  // Widened first, since right - left can overflow 32 bits.
  const std::int64_t w = std::int64_t{rect.right} - rect.left;
  const std::int64_t h = std::int64_t{rect.bottom} - rect.top;
  if (imageWidth <= 0 || imageHeight <= 0 || w <= 0 || h <= 0) return false;
  const long double sx = static_cast<long double>(imageWidth) / w;
  const long double sy = static_cast<long double>(imageHeight) / h;
  if (sx >= sy) {
    placement.scale = sx;
    placement.offsetX = 0;
    // A 1000 × 500 image in a 100 × 100 rect: scale 10, offsetY 100 * 10 / 2 - 250 = 250, so its
    // top lands 25 view pixels down.
    placement.offsetY = h * sx / 2 - imageHeight / 2.0L;
  } else {
    placement.scale = sy;
    placement.offsetX = w * sy / 2 - imageWidth / 2.0L;
    placement.offsetY = 0;
  }
  return true;
}

}  // namespace rl
