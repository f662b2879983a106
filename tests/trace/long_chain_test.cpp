// A long chain is handed on in pieces that join end to end and hold every
// point of the whole, the ends where it was cut lying on the centre line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/trace/trace_fixtures.h"
#include "trace/junctions.h"
#include "trace/thinning.h"

namespace rl::centerline {
namespace {

struct Decoded {
  std::vector<ChainPoints> wholes;               // by chain
  std::vector<std::vector<ChainPoints>> pieces;  // by chain
};

Decoded decodeAll(const std::vector<std::string>& picture, std::size_t maxPoints) {
  const testing::ResolvedSkeleton skeleton = testing::resolveSkeleton(testing::rasterOfPicture(picture));
  const SkeletonGraph& graph = skeleton.graph;
  const ResolvedGraph& resolved = skeleton.resolved;
  Decoded decoded;
  ChainPoints points;
  for (const ChainPlan& plan : resolved.chains) {
    decodeChain(graph, resolved, plan, TraceParameters{}.junctions.maxChainPoints, points,
                [&](const ChainPoints& whole) { decoded.wholes.push_back(whole); });
    decoded.pieces.emplace_back();
    decodeChain(graph, resolved, plan, maxPoints, points,
                [&](const ChainPoints& piece) { decoded.pieces.back().push_back(piece); });
  }
  return decoded;
}

std::vector<std::string> blank(int width, int height) {
  return std::vector<std::string>(height, std::string(width, '.'));
}

TEST(LongChain, JoinEndToEndAndHoldTheWholeChain) {
  std::vector<std::string> line = blank(60, 3);
  line[1].replace(2, 55, 55, '#');
  std::vector<std::string> ring = blank(30, 30);
  for (int k = 3; k < 27; ++k) ring[3][k] = ring[26][k] = ring[k][3] = ring[k][26] = '#';
  std::vector<std::string> tee = blank(50, 40);
  tee[5].replace(2, 46, 46, '#');
  for (int y = 6; y < 38; ++y) tee[y][25] = '#';
  // Longer than the batches its pixels are read in, both ways round.
  std::vector<std::string> longRing = blank(2100, 2100);
  for (int k = 0; k < 2100; ++k)
    longRing[0][k] = longRing[2099][k] = longRing[k][0] = longRing[k][2099] = '#';
  const struct {
    const char* name;
    std::vector<std::string> picture;
    std::size_t maxPoints;
  } cases[] = {{"open line", line, 7}, {"ring", ring, 7}, {"tee", tee, 7}, {"long ring", longRing, 1000}};
  for (const auto& c : cases) {
    const std::size_t kMax = c.maxPoints;
    const Decoded d = decodeAll(c.picture, kMax);
    ASSERT_FALSE(d.wholes.empty()) << c.name;
    for (std::size_t chain = 0; chain < d.wholes.size(); ++chain) {
      const ChainPoints& whole = d.wholes[chain];
      const std::vector<ChainPoints>& pieces = d.pieces[chain];
      ASSERT_GT(whole.points.size(), kMax) << c.name;
      ASSERT_GE(pieces.size(), 2u) << c.name;
      std::vector<Vec2> joined = pieces[0].points;
      for (std::size_t k = 0; k < pieces.size(); ++k) {
        const ChainPoints& piece = pieces[k];
        EXPECT_LE(piece.points.size(), kMax) << c.name;
        EXPECT_FALSE(piece.closed) << c.name;
        EXPECT_EQ(piece.startEnd, k == 0 && !whole.closed ? whole.startEnd : ChainEnd::Junction) << c.name;
        const bool last = k + 1 == pieces.size();
        EXPECT_EQ(piece.endEnd, last && !whole.closed ? whole.endEnd : ChainEnd::Junction) << c.name;
        if (k == 0) continue;
        EXPECT_EQ(piece.points.front(), pieces[k - 1].points.back()) << c.name;
        joined.insert(joined.end(), piece.points.begin() + 1, piece.points.end());
      }
      // A ring in pieces comes back to its first point.
      std::vector<Vec2> expected = whole.points;
      if (whole.closed) expected.push_back(whole.points.front());
      EXPECT_EQ(joined, expected) << c.name;
    }
  }
}

}  // namespace
}  // namespace rl::centerline
