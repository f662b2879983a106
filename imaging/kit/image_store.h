#pragma once
// A whole image held for drawing: every row of a source read into the compact
// stored form (1 bit, 8-bit index or 24-bit RGB), as the view needs random
// access that a stream cannot give.
#include <memory>

#include "imaging/kit/stored_image.h"
#include "imaging/row_source.h"

namespace rl {

// Reads the source's remaining rows (all of them when fresh). Throws
// ImageError: what the source throws, TooLarge beyond kMaxHeldBytes,
// OutOfMemory when the pixels cannot be allocated.
std::unique_ptr<StoredImage> storeRows(RowSource& source);

}  // namespace rl
