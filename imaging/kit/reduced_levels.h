#pragma once
// Area-reduced copies of an image for zoomed-out drawing. Level k holds one
// pixel per 2^k × 2^k block of the image (ceil(W / 2^k) × ceil(H / 2^k)),
// 1 channel (gray) or 3 (r, g, b). Each level comes from the one below by
// 2 × 2 blocks, biased to the darkest pixel so that thin lines survive:
// value = (3 · darkest + mean) / 4, nearest, per channel, over the block's
// pixels that exist. Levels are made on first need and kept.
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/kit/stored_image.h"

namespace rl {

struct FreeDeleter {
  void operator()(std::uint8_t* p) const;
};

struct ReducedLevel {
  int width = 0;
  int height = 0;
  std::int64_t stride = 0;
  std::unique_ptr<std::uint8_t[], FreeDeleter> data;
  const std::uint8_t* row(int y) const { return data.get() + stride * y; }
};

// Value of a block with darkest value `darkest` and sum `sum` over n pixels.
constexpr std::uint8_t reduceBlock(unsigned darkest, unsigned sum, unsigned n) {
  return static_cast<std::uint8_t>((2 * (3 * darkest * n + sum) + 4 * n) / (8 * n));
}

// Channels every level of this image holds: 1 when it shows only grays.
int levelChannels(const StoredImage& image);

// Columns [c0, c1) of image row y as levelChannels(image) bytes per pixel:
// either a pointer into the image itself or into scratch (which is resized).
const std::uint8_t* sourceRowSpan(const StoredImage& image, int y, int c0, int c1,
                                  std::vector<std::uint8_t>& scratch);

class ReducedLevels {
 public:
  explicit ReducedLevels(const StoredImage& image);
  // The level that reduces by 2^k, 1 <= k <= topLevel(); null when memory
  // runs out (the image can still be drawn from finer levels).
  const ReducedLevel* level(int k);
  // The first level that is 1 × 1.
  int topLevel() const { return top_; }

 private:
  bool build(int k);
  bool buildFromBilevel(ReducedLevel& out);
  bool buildFromLevel(const ReducedLevel* below, ReducedLevel& out);

  const StoredImage& image_;
  int channels_;
  int top_ = 0;
  std::vector<ReducedLevel> levels_;  // levels_[k - 1] is level k
};

}  // namespace rl
