// A junction with more ends than a drawing's junctions have is not paired
// through (the pairing looks at every pair of its ends): each stroke ends on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "tests/trace/trace_fixtures.h"
#include "trace/junctions.h"
#include "trace/trace_parameters.h"

namespace rl::testing {
namespace {

TEST(BusyJunction, EveryRayOfAStarEndsOnItsCentre) {
  const Vec2 centre{150, 150};
  constexpr int kRays = 24;
  static_assert(kRays > TraceParameters{}.junctions.maxEnds);
  std::vector<Primitive> rays;
  std::vector<Vec2> tips;
  for (int k = 0; k < kRays; ++k) {
    const double a = 2 * std::numbers::pi * k / kRays;
    tips.push_back({centre.x + 120 * std::cos(a), centre.y + 120 * std::sin(a)});
    rays.push_back({Segment{centre, tips.back()}, 1});
  }
  const auto entities = traceDrawing(300, 300, rays);
  ASSERT_EQ(entities.size(), static_cast<std::size_t>(kRays)) << describe(entities);
  for (const Vec2 tip : tips) {
    const auto ray = [&](const Entity& e) {
      const auto* line = std::get_if<LineEntity>(&e);
      const auto near = [](Vec2 a, Vec2 b, double d) { return std::hypot(a.x - b.x, a.y - b.y) <= d; };
      return line && ((near(line->start, tip, 1.0) && near(line->end, centre, 1.5)) ||
                      (near(line->end, tip, 1.0) && near(line->start, centre, 1.5)));
    };
    EXPECT_EQ(std::count_if(entities.begin(), entities.end(), ray), 1) << tip.x << ", " << tip.y << '\n'
                                                                       << describe(entities);
  }
}

}  // namespace
}  // namespace rl::testing
