#pragma once
// The runs of non-white pixels of one stored row, found word by word: the
// same runs a pixel-by-pixel walk over pixelAt would give, much faster.
#include <vector>

#include "imaging/imagekit.h"
#include "imaging/stored_image.h"

namespace rl {

// Replaces runs with those of row y (which must lie inside the image).
void findRowRuns(const StoredImage& image, int y, std::vector<PixelRun>& runs);

// The reference: pixel by pixel, for tests and benchmarks.
void findRowRunsPerPixel(const StoredImage& image, int y, std::vector<PixelRun>& runs);

}  // namespace rl
