#pragma once
// Resolution and size arithmetic behind IKGetDpi, IKGetImageType and
// MeasureImage, as pure functions.
#include <cstdint>

#include "imaging/kit/imagekit.h"
#include "imaging/resolution.h"

namespace rl {

// The information record of an image of width × height pixels stored at
// bitsPerPixel, at the given resolutions.
IKImageInfo makeImageInfo(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                          std::int32_t dpiX, std::int32_t dpiY);

// size / resolution × dpi per axis in long double, rounded halves to even;
// -1 for an axis whose resolution is 0 or whose result is not a finite
// 32-bit value.
ImageSize measureFromRecord(std::int32_t dpiX, std::int32_t dpiY, const IKImageInfo& info);

}  // namespace rl
