#pragma once
// Drawing a stored image through a QPainter at the placement of
// image_placement.h, each image pixel over the view pixels that pick it.
// Only the part inside the painter's clip and device is rendered; zoomed in
// (a target pixel no larger than an image pixel) each target pixel shows the
// image pixel under its leading edge; otherwise it gets the area average of the image under it,
// taken from the reduced level just finer than the scale (so a whole A0 sheet
// draws as fast as a 1:1 view), and pixels the image covers only partly are
// blended with what lies beneath in proportion to the covered area.
#include "imaging/kit/imagekit.h"
#include "imaging/kit/stored_image.h"

class QPainter;

namespace rl {

// False when the painter is inactive, the image empty or the rect empty.
bool renderImage(QPainter& painter, StoredImage& image, const IKRect& rect);

}  // namespace rl
