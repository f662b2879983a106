#pragma once
// The images held by the imaging layer, by 32-bit handle (0 = none). Handles
// count up from 1 and are not reused while the image they named is held.
#include <memory>
#include <string>
#include <unordered_map>

#include "imaging/kit/imagekit.h"
#include "imaging/kit/stored_image.h"
#include "imaging/row_source.h"

namespace rl {

// A loaded image: its header at once, its pixels when first needed.
struct LoadedImage {
  std::string path;
  RasterInfo info;
  // The source opened by the load, not yet read: the first reader takes it.
  std::unique_ptr<RowSource> fresh;
  // The whole image for drawing and sampling, decoded on first need.
  std::unique_ptr<StoredImage> pixels;
  // Set when decoding the whole image failed; it is not tried again.
  bool undecodable = false;
};

class HandleTable {
 public:
  // Takes the image and returns its new handle.
  IKHandle add(std::unique_ptr<LoadedImage> image);
  // The image of a handle, or null.
  LoadedImage* find(IKHandle handle) const;
  void remove(IKHandle handle);
  void clear();

 private:
  std::unordered_map<IKHandle, std::unique_ptr<LoadedImage>> images_;
  IKHandle last_ = 0;
};

}  // namespace rl
