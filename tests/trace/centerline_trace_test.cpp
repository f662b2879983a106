#include "trace/centerline_trace.h"

#include <gtest/gtest.h>

#include "tests/trace/trace_fixtures.h"

namespace rl::testing {
namespace {

TEST(Smoke, Prints) {
  std::vector<Primitive> p{{Segment{{10, 10}, {90, 40}}, 3.0},
                           {Circle{{150, 60}, 30}, 2.0},
                           {Arc{{60, 140}, 40, 0.3, 2.0}, 5.0},
                           {Segment{{200, 20}, {200, 180}}, 5.0},
                           {Segment{{170, 100}, {250, 100}}, 5.0},
                           {Dot{{30, 180}}, 6.0},
                           {FilledPolygon{{{110, 150}, {160, 150}, {150, 190}}}, 0.0}};
  std::cout << describe(traceDrawing(260, 200, p));
}

}  // namespace
}  // namespace rl::testing
