#include "trace/dots.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "trace/plane.h"
#include "trace/stroke_width.h"

namespace rl::centerline {
namespace {

// More ink than a dot of the widest stroke the width probe can tell.
constexpr std::size_t kMaxDotPixels = 4 * kWidthReach * kWidthReach;

// The 8-connected ink holding seed, or nothing when it is larger than a dot.
std::optional<std::vector<Pixel>> blobAt(const BitRaster& ink, Pixel seed) {
  const auto key = [&](Pixel p) { return std::int64_t{p.y} * ink.width() + p.x; };
  std::unordered_set<std::int64_t> seen{key(seed)};
  std::vector<Pixel> pending{seed}, blob;
  while (!pending.empty()) {
    const Pixel p = pending.back();
    pending.pop_back();
    blob.push_back(p);
    if (blob.size() > kMaxDotPixels) return std::nullopt;
    for (const Pixel d : kSteps) {
      const Pixel q{p.x + d.x, p.y + d.y};
      if (ink.at(q.x, q.y) && seen.insert(key(q)).second) pending.push_back(q);
    }
  }
  return blob;
}

Vec2 centroid(const std::vector<Pixel>& blob) {
  Vec2 sum;
  for (const Pixel p : blob) sum = sum + toVec(p);
  return (1.0 / static_cast<double>(blob.size())) * sum;
}

PointEntity pointOf(const std::vector<Pixel>& blob) {
  return {centroid(blob), std::sqrt(4.0 * static_cast<double>(blob.size()) / kPi)};
}

}  // namespace

PointEntity dotAt(const BitRaster& ink, Pixel seed) {
  if (!ink.at(seed.x, seed.y)) return {toVec(seed), 1.0};
  const auto blob = blobAt(ink, seed);
  if (!blob) return {toVec(seed), std::max(1.0, strokeWidthAt(ink, seed))};
  return pointOf(*blob);
}

std::optional<PointEntity> roundDotAt(const BitRaster& ink, Pixel seed,
                                      const TraceParameters::Dots& parameters) {
  if (!ink.at(seed.x, seed.y)) return std::nullopt;
  const auto blob = blobAt(ink, seed);
  if (!blob) return std::nullopt;
  const Vec2 c = centroid(*blob);
  // Second moments of pixels as unit squares (the 1/12 keeps a pixel round).
  double sxx = 0.0, sxy = 0.0, syy = 0.0;
  for (const Pixel p : *blob) {
    const Vec2 d = toVec(p) - c;
    sxx += d.x * d.x + 1.0 / 12.0;
    sxy += d.x * d.y;
    syy += d.y * d.y + 1.0 / 12.0;
  }
  const double mean = 0.5 * (sxx + syy), spread = std::hypot(0.5 * (sxx - syy), sxy);
  const double major = mean + spread, minor = mean - spread;
  if (major > parameters.aspect * parameters.aspect * minor) return std::nullopt;
  return pointOf(*blob);
}

}  // namespace rl::centerline
