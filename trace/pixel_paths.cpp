#include "trace/pixel_paths.h"

#include <cmath>

namespace rl::centerline {

PathSpan PathStore::begin(Pixel first) const { return {first, static_cast<std::int64_t>(codes_.size()), 0}; }

std::int64_t PathStore::append(const PathStore& other) {
  const auto shift = static_cast<std::int64_t>(codes_.size());
  codes_.insert(codes_.end(), other.codes_.begin(), other.codes_.end());
  return shift;
}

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

Pixel PathStore::last(const PathSpan& path) const {
  Pixel at = path.first;
  for (std::int32_t k = 0; k < path.steps; ++k) {
    const Pixel d = kSteps[codes_[static_cast<std::size_t>(path.offset + k)]];
    at = {at.x + d.x, at.y + d.y};
  }
  return at;
}

void PathStore::decodeRange(const PathSpan& path, std::int32_t from, Pixel at, bool forward,
                            std::int32_t count, std::vector<Pixel>& out) const {
  out.clear();
  for (std::int32_t i = from; count > 0 && i >= 0 && i <= path.steps; --count) {
    out.push_back(at);
    if (forward ? i == path.steps : i == 0) break;
    const Pixel d = kSteps[codes_[static_cast<std::size_t>(path.offset + (forward ? i : i - 1))]];
    at = forward ? Pixel{at.x + d.x, at.y + d.y} : Pixel{at.x - d.x, at.y - d.y};
    i += forward ? 1 : -1;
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
