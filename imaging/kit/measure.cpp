/*
 * Fills the information record and computes pixel sizes back from it, each axis on its own, so one
 * can be -1 while the other stays valid.
 */
#include "imaging/kit/measure.h"

#include <cmath>
#include <limits>

namespace rl {

namespace {

std::int32_t measureAxis(std::int32_t size, std::int32_t resolution, std::int32_t dpi) {
  if (resolution == 0) return -1;
  const long double value = static_cast<long double>(size) / static_cast<long double>(resolution) * dpi;
  // In the default rounding mode ties go to even: 5 / 2 * 1 = 2.5 gives 2.
  const long double rounded = std::nearbyint(value);
  // The range is tested before the cast, which would be undefined for values outside it.
  if (!std::isfinite(rounded) || rounded < std::numeric_limits<std::int32_t>::min() ||
      rounded > std::numeric_limits<std::int32_t>::max())
    return -1;
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

IKImageInfo makeImageInfo(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                          std::int32_t dpiX, std::int32_t dpiY) {
  IKImageInfo info;
  info.r6 = dpiX;
  info.r10 = dpiY;
  info.r14 = width;
  info.r18 = height;
  info.bitsPerPixel = bitsPerPixel;
  return info;
}

ImageSize measureFromRecord(std::int32_t dpiX, std::int32_t dpiY, const IKImageInfo& info) {
  return {measureAxis(info.r14, info.r6, dpiX), measureAxis(info.r18, info.r10, dpiY)};
}

}  // namespace rl
