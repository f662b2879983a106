// Bridging on its own: fragments given as their centre lines, joined where
// they continue one another across a small gap.
#include "trace/stroke_bridges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "trace/plane.h"

namespace rl::centerline {
namespace {

struct Fragment {
  std::vector<Vec2> points;
  double width = 1.0;
};

Fragment line(Vec2 a, Vec2 b, double width = 1.0) {
  Fragment f{{}, width};
  const int n = static_cast<int>(std::ceil(distance(a, b)));
  for (int k = 0; k <= n; ++k) f.points.push_back(a + (static_cast<double>(k) / n) * (b - a));
  return f;
}

Fragment speck(Vec2 at) { return {{at}, 1.0}; }

// An arc of the circle about c of radius r, from angle a0 to a1 (radians).
Fragment arc(Vec2 c, double r, double a0, double a1) {
  Fragment f;
  const int n = static_cast<int>(std::ceil(r * std::abs(a1 - a0)));
  for (int k = 0; k <= n; ++k) {
    const double a = a0 + (a1 - a0) * k / n;
    f.points.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return f;
}

// The tips as the stroke writer measures them, ink ending at the points.
FragmentTips tipsOf(const Fragment& f) {
  FragmentTips tips;
  tips.start = f.points.front();
  tips.end = f.points.back();
  tips.startFree = tips.endFree = true;
  tips.width = f.width;
  for (std::size_t i = 1; i < f.points.size(); ++i) tips.length += distance(f.points[i - 1], f.points[i]);
  tips.directed = tips.length >= TraceParameters{}.bridges.directedLength;
  if (tips.directed) {
    const std::size_t back = std::min<std::size_t>(6, f.points.size() - 1);
    tips.startOutward = unit(f.points.front() - f.points[back]);
    tips.endOutward = unit(f.points.back() - f.points[f.points.size() - 1 - back]);
  }
  return tips;
}

// How many strokes the fragments make once bridged.
int strokesOf(const std::vector<Fragment>& fragments, std::vector<std::int32_t>* partners = nullptr) {
  std::vector<FragmentTips> tips;
  for (const Fragment& f : fragments) tips.push_back(tipsOf(f));
  const std::vector<std::int32_t> partner = bridgeFragments(
      tips,
      [&](std::int32_t i, std::vector<Vec2>& out) { out = fragments[static_cast<std::size_t>(i)].points; },
      TraceParameters{});
  std::vector<int> group(fragments.size());
  std::iota(group.begin(), group.end(), 0);
  const auto root = [&](int g) {
    while (group[g] != g) g = group[g];
    return g;
  };
  for (std::size_t e = 0; e < partner.size(); ++e)
    if (partner[e] != kNoBridge) group[root(static_cast<int>(e / 2))] = root(partner[e] / 2);
  int strokes = 0;
  for (std::size_t f = 0; f < fragments.size(); ++f)
    strokes += root(static_cast<int>(f)) == static_cast<int>(f);
  if (partners) *partners = partner;
  return strokes;
}

TEST(StrokeBridges, FragmentsThatContinueOneAnotherAcrossSmallGapsJoin) {
  const double pi = 3.14159265358979323846;
  const struct {
    const char* name;
    std::vector<Fragment> fragments;
    int strokes;
  } cases[] = {
      {"a 2 px gap in a line", {line({10, 10}, {50, 10}), line({53, 10}, {90, 10})}, 1},
      {"a 5 px gap in a hairline", {line({10, 10}, {50, 10}), line({56, 10}, {90, 10})}, 2},
      {"a 5 px gap in a 5 px stroke", {line({10, 10}, {50, 10}, 5), line({56, 10}, {90, 10}, 5)}, 1},
      {"a slanted line", {line({10, 10}, {40, 40}), line({42, 42}, {70, 70})}, 1},
      {"a stroke turning away across the gap", {line({10, 10}, {50, 10}), line({53, 10}, {53, 50})}, 2},
      {"parallel strokes side by side", {line({10, 10}, {50, 10}), line({52, 14}, {90, 14})}, 2},
      {"a speck between two pieces",
       {line({10, 10}, {50, 10}), speck({52.5, 10}), line({55, 10}, {90, 10})},
       1},
      {"a speck off the line", {line({10, 10}, {50, 10}), speck({52, 13})}, 2},
      {"uneven pieces of a line",
       {line({0, 10}, {10, 10}), line({13, 10}, {38, 10}), line({41, 10}, {49, 10}),
        line({52, 10}, {82, 10})},
       1},
      {"the regular dashes of a dashed line",
       {line({0, 10}, {10, 10}), line({13, 10}, {23, 10}), line({26, 10}, {36, 10}),
        line({39, 10}, {49, 10})},
       4},
      {"two pieces of one circle",
       {arc({50, 50}, 30, 0.0, 2.0), arc({50, 50}, 30, 2.0 + 3.0 / 30, 2 * pi - 0.1)},
       1},
  };
  for (const auto& c : cases) EXPECT_EQ(strokesOf(c.fragments), c.strokes) << c.name;
}

TEST(StrokeBridges, ABrokenRingClosesOnItselfButAnOpenArcStaysOpen) {
  std::vector<std::int32_t> partner;
  EXPECT_EQ(strokesOf({arc({50, 50}, 30, 0.0, 2 * 3.14159265358979323846 - 0.1)}, &partner), 1);
  EXPECT_EQ(partner[0], 1) << "the gap of 3 px closes the ring";
  EXPECT_EQ(strokesOf({arc({50, 50}, 30, 0.0, 5.5)}, &partner), 1);
  EXPECT_EQ(partner[0], kNoBridge) << "an arc's opening stays open";
}

}  // namespace
}  // namespace rl::centerline
