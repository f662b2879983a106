// The record reaches every stage it names: each case is a small drawing
// whose entities follow one tunable, moved past what the drawing shows.
#include "trace/trace_parameters.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/trace/trace_fixtures.h"

namespace rl::testing {
namespace {

int outlines(const std::vector<Entity>& entities) {
  int n = 0;
  for (const PolylineEntity& p : only<PolylineEntity>(entities)) n += p.closed && p.width == 0.0;
  return n;
}

TEST(TraceParameters, EachStageFollowsItsPart) {
  const struct Case {
    const char* name;
    std::vector<Primitive> drawing;
    std::function<void(TraceParameters&)> move;
    // What the drawing becomes: by default, and with the tunable moved.
    std::function<int(const std::vector<Entity>&)> count;
    int byDefault;
    int moved;
  } cases[] = {
      {"a dot narrower than the narrowest dot is noise",
       {{Dot{{60, 60}}, 5.0}},
       [](TraceParameters& p) { p.strokes.narrowestDot = 8.0; },
       [](const std::vector<Entity>& e) { return static_cast<int>(only<PointEntity>(e).size()); },
       1,
       0},
      {"a blot smaller than the fills' square is no fill",
       {{FilledPolygon{{{40, 40}, {80, 40}, {80, 80}, {40, 80}}}, 0.0}},
       [](TraceParameters& p) { p.fills.leastReach = p.fills.mostReach = 24; },
       outlines,
       1,
       0},
      {"a line broken by a gap stays in pieces without bridging rounds",
       {{Segment{{20, 60}, {80, 60}}, 2.0}, {Segment{{85, 60}, {160, 60}}, 2.0}},
       [](TraceParameters& p) { p.bridges.rounds = 0; },
       [](const std::vector<Entity>& e) { return static_cast<int>(only<LineEntity>(e).size()); },
       1,
       2},
      {"a short stem of a T stays unless a spur",
       {{Segment{{20, 60}, {180, 60}}, 2.0}, {Segment{{100, 60}, {100, 64}}, 2.0}},
       [](TraceParameters& p) {
         p.junctions.spurWidths = p.junctions.spurSlack = 0.0;
         // Kept, the stem is a few pixels that measure narrower than the pen:
         // the scans' grain rule, off here, would take them too.
         p.strokes.noiseLeastLightPen = 1e9;
       },
       [](const std::vector<Entity>& e) { return static_cast<int>(e.size()); },
       1,
       2},
  };
  for (const Case& c : cases) {
    const std::vector<Entity> plain = traceDrawing(200, 200, c.drawing);
    EXPECT_EQ(c.count(plain), c.byDefault) << c.name << '\n' << describe(plain);
    TraceParameters parameters;
    c.move(parameters);
    const std::vector<Entity> moved = traceDrawing(200, 200, c.drawing, parameters);
    EXPECT_EQ(c.count(moved), c.moved) << c.name << '\n' << describe(moved);
  }
}

}  // namespace
}  // namespace rl::testing
