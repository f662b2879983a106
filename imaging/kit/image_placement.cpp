#include "imaging/kit/image_placement.h"

namespace rl {

bool placeImage(std::int64_t imageWidth, std::int64_t imageHeight, const IKRect& rect,
                ImagePlacement& placement) {
  const std::int64_t w = std::int64_t{rect.right} - rect.left;
  const std::int64_t h = std::int64_t{rect.bottom} - rect.top;
  if (imageWidth <= 0 || imageHeight <= 0 || w <= 0 || h <= 0) return false;
  // Rounded to double as the view's mapping is, so that drawing and picking
  // agree to the last bit.
  const double sx = static_cast<double>(static_cast<long double>(imageWidth) / w);
  const double sy = static_cast<double>(static_cast<long double>(imageHeight) / h);
  if (sx >= sy) {
    placement.scale = sx;
    placement.offsetX = 0;
    placement.offsetY = static_cast<double>(h * placement.scale / 2 - imageHeight / 2.0L);
  } else {
    placement.scale = sy;
    placement.offsetX = static_cast<double>(w * placement.scale / 2 - imageWidth / 2.0L);
    placement.offsetY = 0;
  }
  return true;
}

}  // namespace rl
