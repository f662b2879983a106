#pragma once
// The drawing a reading would write, as a picture: every pixel the white rule
// and speck removal leave as ink is black, the rest white. The calibration
// window shows it in place of the scan so that the user sees what will be
// converted before converting.
#include <memory>

#include "convert/conversion_pipeline.h"
#include "imaging/kit/stored_image.h"

namespace rl {

// A 1-bit picture of the image's size. Throws ImageError (also TooLarge
// beyond kMaxHeldBytes, OutOfMemory).
std::unique_ptr<StoredImage> inkPicture(const RowSourceOpener& open, const ReadingOptions& reading);

}  // namespace rl
