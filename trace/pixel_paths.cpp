/*
 * The step codes of successive paths lie end to end in one byte array, and a span holds just an
 * offset and a count into it. The steps of a path must therefore be appended before another path
 * is begun, or the two would mix.
 */
#include "trace/pixel_paths.h"

#include <cmath>

namespace rl::centerline {

PathSpan PathStore::begin(Pixel first) const { return {first, static_cast<std::int64_t>(codes_.size()), 0}; }

void PathStore::step(PathSpan& path, int code) {
  codes_.push_back(static_cast<std::uint8_t>(code));
  ++path.steps;
}

void PathStore::decode(const PathSpan& path, std::vector<Pixel>& out) const {
  out.clear();
  out.reserve(static_cast<std::size_t>(path.pixels()));
  Pixel at = path.first;
  out.push_back(at);
  for (std::int32_t k = 0; k < path.steps; ++k) {
    const Pixel d = kSteps[codes_[static_cast<std::size_t>(path.offset + k)]];
    at = {at.x + d.x, at.y + d.y};
    out.push_back(at);
  }
}

double PathStore::length(const PathSpan& path) const {
  double total = 0.0;
  // Odd codes are the diagonal entries of kSteps.
  for (std::int32_t k = 0; k < path.steps; ++k)
    total += (codes_[static_cast<std::size_t>(path.offset + k)] & 1) ? std::sqrt(2.0) : 1.0;
  return total;
}

}  // namespace rl::centerline
