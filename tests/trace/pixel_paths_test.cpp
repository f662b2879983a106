// A path read in batches, either way round, is the path read whole.
#include "trace/pixel_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace rl::centerline {
namespace {

TEST(PixelPaths, BatchesEitherWayRoundReadThePathWhole) {
  PathStore store;
  PathSpan before = store.begin({0, 0});  // another path ahead of it in the store
  store.step(before, 0);
  PathSpan path = store.begin({500, 700});
  std::mt19937 rng(3);
  for (int k = 0; k < 10000; ++k) store.step(path, static_cast<int>(rng() % 8));
  std::vector<Pixel> whole;
  store.decode(path, whole);
  ASSERT_EQ(whole.size(), 10001u);
  EXPECT_EQ(store.last(path), whole.back());
  for (const std::int32_t batch : {1, 7, 4096, 20000}) {
    std::vector<Pixel> forward, backward, part;
    for (std::int32_t i = 0; i <= path.steps; i += batch) {
      store.decodeRange(path, i, whole[i], true, batch, part);
      forward.insert(forward.end(), part.begin(), part.end());
    }
    for (std::int32_t i = path.steps; i >= 0; i -= batch) {
      store.decodeRange(path, i, whole[i], false, batch, part);
      backward.insert(backward.end(), part.begin(), part.end());
    }
    EXPECT_EQ(forward, whole) << batch;
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, whole) << batch;
  }
}

}  // namespace
}  // namespace rl::centerline
