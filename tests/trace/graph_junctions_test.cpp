// The skeleton's graph and its junctions resolved, each stage on its own, on
// small pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/trace/trace_fixtures.h"
#include "trace/junctions.h"
#include "trace/skeleton_graph.h"
#include "trace/thinning.h"
#include "trace/work_pool.h"

namespace rl::centerline {
namespace {

using testing::Primitive;
using testing::Segment;

struct GraphCounts {
  std::size_t nodes = 0;
  std::size_t edges = 0;
  std::size_t loops = 0;
  std::size_t lone = 0;
  std::size_t freeEnds = 0;  // edge ends at no node
  bool operator==(const GraphCounts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const GraphCounts& c) {
  return out << c.nodes << " nodes, " << c.edges << " edges (" << c.loops << " loops, " << c.freeEnds
             << " free ends), " << c.lone << " lone";
}

// Skeletons as thinning leaves them: one pixel wide, 8-connected.
TEST(SkeletonGraph, NodesEdgesLoopsAndLonePixels) {
  const struct {
    const char* name;
    std::vector<std::string> picture;
    GraphCounts counts;
  } cases[] = {
      {"a lone pixel", {".....", "..#..", "....."}, {0, 0, 0, 1, 0}},
      {"a path", {"........", ".######.", "........"}, {0, 1, 0, 0, 2}},
      {"a ring", {"..#..", ".#.#.", "#...#", ".#.#.", "..#.."}, {0, 1, 1, 0, 0}},
      {"a T", {"#######", "...#...", "...#...", "...#..."}, {1, 3, 0, 0, 3}},
      {"a cross", {"...#...", "...#...", "#######", "...#...", "...#..."}, {1, 4, 0, 0, 4}},
      {"two junctions linked", {"#.....#", "#.....#", "#######", "#.....#", "#.....#"}, {2, 5, 0, 0, 4}},
      {"a ring on a stem", {"..#..", ".#.#.", "#...#", ".#.#.", "..#..", "..#..", "..#.."}, {1, 2, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    BitRaster skeleton = testing::rasterOfPicture(c.picture);
    testing::PassingProgress progress;
    TraceGate gate(progress);
    WorkPool pool(1);
    const SkeletonGraph graph = extractGraph(skeleton, gate, pool, TraceParameters::Work{}.graph, 0);
    GraphCounts counts{graph.nodes.size(), graph.edges.size(), 0, graph.lone.size(), 0};
    for (const SkeletonEdge& edge : graph.edges) {
      counts.loops += edge.loop;
      counts.freeEnds += !edge.loop && edge.from == kFreeEnd;
      counts.freeEnds += !edge.loop && edge.to == kFreeEnd;
      EXPECT_TRUE(edge.from == kFreeEnd || edge.from < static_cast<std::int32_t>(graph.nodes.size()))
          << c.name;
      EXPECT_TRUE(edge.to == kFreeEnd || edge.to < static_cast<std::int32_t>(graph.nodes.size())) << c.name;
    }
    EXPECT_EQ(counts, c.counts) << c.name;
    EXPECT_TRUE(skeleton.empty()) << c.name << ": pixels left out of the graph";
  }
}

struct Resolved {
  std::vector<std::size_t> pieces;  // by chain, sorted
  int junctionEnds = 0;
  int closed = 0;
};

Resolved resolve(const BitRaster& ink) {
  const testing::ResolvedSkeleton skeleton = testing::resolveSkeleton(ink);
  Resolved r;
  for (const ChainPlan& chain : skeleton.resolved.chains) {
    r.pieces.push_back(chain.pieces.size());
    r.junctionEnds += (chain.startEnd == ChainEnd::Junction) + (chain.endEnd == ChainEnd::Junction);
    r.closed += chain.closed;
  }
  std::sort(r.pieces.begin(), r.pieces.end());
  return r;
}

Vec2 from(Vec2 c, double degrees, double r) {
  const double a = degrees * 3.14159265358979323846 / 180.0;
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// Which edges make one centre line: those running on straight through a
// junction (within 25°) join, a short spur goes, the rest end on the junction.
TEST(Junctions, StraightThroughJoinsSpursGoOthersEndOnTheJunction) {
  const Vec2 c{60, 60};
  const struct {
    const char* name;
    std::vector<Primitive> drawing;
    std::vector<std::size_t> pieces;
    int junctionEnds;
  } cases[] = {
      {"a cross: two lines through",
       {{Segment{{10, 60}, {110, 60}}, 3}, {Segment{{60, 10}, {60, 110}}, 3}},
       {2, 2},
       0},
      {"a T: the bar through, the stem on it",
       {{Segment{{10, 60}, {110, 60}}, 3}, {Segment{{60, 60}, {60, 110}}, 3}},
       {1, 2},
       1},
      {"a Y: no two arms straight, each ends on it",
       {{Segment{c, from(c, -90, 50)}, 3},
        {Segment{c, from(c, 30, 50)}, 3},
        {Segment{c, from(c, 150, 50)}, 3}},
       {1, 1, 1},
       3},
      {"arms 20° off straight run on",
       {{Segment{from(c, 180, 50), c}, 3},
        {Segment{c, from(c, 20, 50)}, 3},
        {Segment{c, from(c, 100, 50)}, 3}},
       {1, 2},
       1},
      {"arms 40° off straight do not",
       {{Segment{from(c, 180, 50), c}, 3},
        {Segment{c, from(c, 40, 50)}, 3},
        {Segment{c, from(c, 110, 50)}, 3}},
       {1, 1, 1},
       3},
      {"a line with a short spur stays one line",
       {{Segment{{10, 60}, {110, 60}}, 3}, {Segment{{60, 60}, {60, 63}}, 3}},
       {2},
       0},
  };
  for (const auto& c : cases) {
    const Resolved r = resolve(testing::rasterOfDrawing(120, 120, c.drawing));
    EXPECT_EQ(r.pieces, c.pieces) << c.name;
    EXPECT_EQ(r.junctionEnds, c.junctionEnds) << c.name;
    EXPECT_EQ(r.closed, 0) << c.name;
  }
}

}  // namespace
}  // namespace rl::centerline
