#pragma once
// The images held by the imaging layer, by 32-bit handle (0 = none). Handles
// count up from 1 and are not reused while the image they named is held.
#include <memory>
#include <unordered_map>

#include "imaging/imagekit.h"
#include "imaging/stored_image.h"

namespace rl {

class HandleTable {
 public:
  // Takes the image and returns its new handle (0 when image is null).
  IKHandle add(std::unique_ptr<StoredImage> image);
  // The image of a handle, or null.
  StoredImage* find(IKHandle handle) const;
  void remove(IKHandle handle);
  void clear();

 private:
  std::unordered_map<IKHandle, std::unique_ptr<StoredImage>> images_;
  IKHandle last_ = 0;
};

}  // namespace rl
