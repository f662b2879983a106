#pragma once
// What the sheet makers share: a seeded source of sizes and angles, groups
// of primitives drawn together, and the packing of groups onto sheets with
// paper between them.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/trace/test_sheets.h"

namespace rl::bench {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kWidths[] = {1, 2, 3, 5, 8};

inline double degrees(double d) { return d * kPi / 180; }
inline Vec2 along(Vec2 from, double angle, double length) {
  return {from.x + length * std::cos(angle), from.y + length * std::sin(angle)};
}

class Maker {
 public:
  explicit Maker(std::uint32_t seed) : rng_(seed) {}
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  double logUniform(double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); }
  int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  double width() { return kWidths[below(5)]; }
  // A point with a fractional part, so strokes fall across pixels every way.
  Vec2 jitter() { return {uniform(0, 1), uniform(0, 1)}; }

 private:
  std::mt19937 rng_;
};

using Group = std::vector<DrawnPrimitive>;

// Shelves of groups, tallest first, kGap px apart, on as many sheets of
// side × side px as they need, named "PREFIX 1", "PREFIX 2", ...
std::vector<TestSheet> packGroups(std::vector<Group> groups, int side, const std::string& prefix);

}  // namespace rl::bench
