#pragma once
// Paths of 8-connected pixels kept compactly: the first pixel and one step
// code a further pixel, so that a whole sheet's centre lines fit in a few
// bytes a pixel.
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/entities.h"

namespace rl::centerline {

struct Pixel {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

inline Vec2 toVec(Pixel p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }
// The pixel a point lies in (halves rounded up).
inline Pixel nearestPixel(Vec2 p) {
  return {static_cast<std::int32_t>(std::floor(p.x + 0.5)), static_cast<std::int32_t>(std::floor(p.y + 0.5))};
}

// The 8 steps, counter-clockwise on the screen from east: code k moves by kSteps[k].
inline constexpr Pixel kSteps[8] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};

struct PathSpan {
  Pixel first;
  std::int64_t offset = 0;  // of its first step code in the store
  std::int32_t steps = 0;
  std::int32_t pixels() const { return steps + 1; }
};

class PathStore {
 public:
  // Opens a path at `first`; steps appended until the next begin() are its own.
  PathSpan begin(Pixel first) const;
  void step(PathSpan& path, int code);
  // The pixels of a path, first to last.
  void decode(const PathSpan& path, std::vector<Pixel>& out) const;
  // Its last pixel, without holding the others.
  Pixel last(const PathSpan& path) const;
  // Up to count pixels from index `from` (0 is the first pixel), whose pixel
  // is `at`, on towards the last pixel (forward) or the first; fewer at the
  // path's end.
  void decodeRange(const PathSpan& path, std::int32_t from, Pixel at, bool forward, std::int32_t count,
                   std::vector<Pixel>& out) const;
  // Its length: 1 for a straight step, √2 for a diagonal one.
  double length(const PathSpan& path) const;

  // Appends the other store's paths, which then lie `returned` codes
  // further on than in it.
  std::int64_t append(const PathStore& other);

 private:
  std::vector<std::uint8_t> codes_;
};

}  // namespace rl::centerline
