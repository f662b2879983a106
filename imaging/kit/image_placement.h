#pragma once
// Where IKImageOut puts an image inside its destination rectangle: one scale
// for both axes, the larger of image width / rect width and image height /
// rect height (image pixels per view pixel), the image centred on the axis it
// does not fill. Ties go to the horizontal axis. The values are those the
// calibration view computes (rounded to double), whose mapping is
//   view x = (image x + offsetX) / scale + rect.left
//   view y = (image y + offsetY) / scale + rect.top
// and whose pick of view pixel (x, y) is the image pixel nearest to the image
// position of its corner, (x − left) · scale − offsetX, likewise for y. So
// image pixel (c, r) is drawn over the image positions [c − ½, c + ½) ×
// [r − ½, r + ½): its centre lies where the mapping puts (c, r), and the
// view pixels it covers are the ones that pick it.
#include <cstdint>

#include "imaging/kit/imagekit.h"

namespace rl {

struct ImagePlacement {
  long double scale = 0;    // image pixels per view pixel
  long double offsetX = 0;  // image pixels; 0 on the axis the image fills
  long double offsetY = 0;
};

// False (placement untouched) when the image or the rectangle is empty.
bool placeImage(std::int64_t imageWidth, std::int64_t imageHeight, const IKRect& rect,
                ImagePlacement& placement);

}  // namespace rl
