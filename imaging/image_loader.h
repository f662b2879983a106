#pragma once
// Reading an image file with Qt's readers, guarded so that no file can hang
// the program or exhaust its memory.
#include <cstdint>
#include <memory>

#include <QString>

#include "imaging/stored_image.h"

namespace rl {

// Largest decode buffer a file may claim.
constexpr std::int64_t kMaxDecodeBytes = std::int64_t{4} << 30;

// The first image of a regular, non-empty file, compacted; null when the file
// is missing, not a regular file (directories, FIFOs and devices are never
// opened), no image, truncated or corrupt, or claims more than
// kMaxDecodeBytes of pixels.
std::unique_ptr<StoredImage> loadImageFile(const QString& fileName);

}  // namespace rl
