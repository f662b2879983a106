#include "trace/junctions.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "trace/curve_fit.h"
#include "trace/plane.h"
#include "trace/stroke_width.h"

namespace rl::centerline {
namespace {

// Two ends of a junction joined as one centre line, straight or round, and
// how far their pixels lie from the line or circle they make.
struct Continuation {
  double deviation;
  std::size_t i, j;
  bool round;
  LineFit line;
  CircleFit circle;
};

// Edge ends are numbered 2 e (the first pixel) and 2 e + 1 (the last).
std::int32_t endOf(std::int32_t edge, int side) { return 2 * edge + side; }

class Resolver {
 public:
  Resolver(const SkeletonGraph& graph, const BitRaster& ink, TraceGate& gate,
           const TraceParameters& parameters)
      : graph_(graph), gate_(gate), parameters_(parameters), junctions_(parameters.junctions) {
    const std::size_t nodes = graph.nodes.size(), edges = graph.edges.size();
    // A step a node here and in pairing, an edge in each of four passes.
    gate_.partUnits(static_cast<std::int64_t>(2 * nodes + 4 * edges));
    parent_.resize(nodes);
    std::iota(parent_.begin(), parent_.end(), 0);
    at_.resize(nodes);
    weight_.resize(nodes);
    width_.resize(nodes);
    for (std::size_t n = 0; n < nodes; ++n) {
      gate_.poll(++steps_);
      at_[n] = graph.nodes[n].at;
      weight_[n] = graph.nodes[n].pixels;
      width_[n] = std::max(1.0, strokeWidthAt(ink, graph.nodes[n].anchor));
    }
    alive_.assign(edges, true);
    length_.resize(edges);
    for (std::size_t e = 0; e < edges; ++e) length_[e] = graph.paths.length(graph.edges[e].path) + 1.0;
    partner_.assign(2 * edges, -1);
  }

  // Each step relies on the one before: spurs are judged by merged widths and degrees, pairing
  // sees just the surviving edges, and plan() follows the finished pairs.
  ResolvedGraph run() {
    closeShortLinks();
    pruneSpurs();
    pairThrough();
    return plan();
  }

 private:
  // Halves the path while climbing, by pointing nodes at their grandparents, so later lookups are
  // shorter.
  std::int32_t root(std::int32_t n) {
    while (parent_[n] != n) n = parent_[n] = parent_[parent_[n]];
    return n;
  }
  // End 7 is the last pixel of edge 3, so it gives the root of that edge's `to` node.
  std::int32_t nodeAtEnd(std::int32_t end) {
    const SkeletonEdge& e = graph_.edges[end / 2];
    const std::int32_t n = (end & 1) ? e.to : e.from;
    return n == kFreeEnd ? kFreeEnd : root(n);
  }

  // The position is a mean weighted by pixel count: 1 pixel at x = 10 and 3 at x = 14 give 13.
  // Node a's root stays the root and takes the larger width.
  void merge(std::int32_t a, std::int32_t b) {
    a = root(a);
    b = root(b);
    if (a == b) return;
    const double wa = weight_[a], wb = weight_[b];
    at_[a] = (1.0 / (wa + wb)) * (wa * at_[a] + wb * at_[b]);
    weight_[a] = wa + wb;
    width_[a] = std::max(width_[a], width_[b]);
    parent_[b] = a;
  }

  // Links shorter than the stroke is wide lie inside one junction, unless
  // it would have more ends than a drawing's junctions have.
  void closeShortLinks() {
    std::vector<std::int32_t> ends = degrees();
    for (std::size_t e = 0; e < graph_.edges.size(); ++e) {
      gate_.poll(++steps_);
      const SkeletonEdge& edge = graph_.edges[e];
      if (edge.from == kFreeEnd || edge.to == kFreeEnd) continue;
      const std::int32_t a = root(edge.from), b = root(edge.to);
      const double wide = std::max(width_[a], width_[b]);
      if (a != b && length_[e] <= wide && ends[a] + ends[b] - 2 <= junctions_.maxEnds) {
        merge(a, b);
        ends[a] += ends[b] - 2;  // a stays the root
        alive_[e] = false;
      } else if (a == b && length_[e] <= 2.0 * wide) {
        ends[a] -= 2;
        alive_[e] = false;  // a pinhole
      }
    }
  }

  std::vector<std::int32_t> degrees() {
    std::vector<std::int32_t> degree(graph_.nodes.size(), 0);
    for (std::size_t e = 0; e < graph_.edges.size(); ++e) {
      if (!alive_[e]) continue;
      for (int side = 0; side < 2; ++side) {
        const std::int32_t n = nodeAtEnd(endOf(static_cast<std::int32_t>(e), side));
        if (n != kFreeEnd) ++degree[n];
      }
    }
    return degree;
  }

  // Branches from a junction to a free end, no longer than the stroke is
  // wide: noise on the edge of the ink, or the corners of a thick end.
  void pruneSpurs() {
    for (int round = 0; round < 2; ++round) {
      std::vector<std::int32_t> degree = degrees();
      for (std::size_t e = 0; e < graph_.edges.size(); ++e) {
        gate_.poll(++steps_);
        if (!alive_[e]) continue;
        const std::int32_t a = nodeAtEnd(endOf(static_cast<std::int32_t>(e), 0));
        const std::int32_t b = nodeAtEnd(endOf(static_cast<std::int32_t>(e), 1));
        if ((a == kFreeEnd) == (b == kFreeEnd)) continue;
        const std::int32_t n = a == kFreeEnd ? b : a;
        if (degree[n] < 3) continue;
        const SkeletonEdge& edge = graph_.edges[e];
        const Pixel tip = a == kFreeEnd ? edge.path.first : lastPixel(edge);
        const double reach = std::max(length_[e], distance(toVec(tip), at_[n]));
        if (reach <= junctions_.spurWidths * width_[n] + junctions_.spurSlack) {
          alive_[e] = false;
          --degree[n];
        }
      }
    }
  }

  Pixel lastPixel(const SkeletonEdge& edge) { return graph_.paths.last(edge.path); }

  // The pixels of an edge from skip to skip + span px off its node, in
  // window_ (all its first pixels when fewer than 3 lie there).
  void windowAway(std::int32_t end, Vec2 node, double skip, double span) {
    // Pixels within that reach of the node lie among the first few of the
    // path (a step moves at most √2 px): a long edge is not read whole.
    const PathSpan& path = graph_.edges[end / 2].path;
    const bool fromLast = (end & 1) != 0;
    const Pixel tip = fromLast ? graph_.paths.last(path) : path.first;
    const auto reach =
        static_cast<std::int32_t>(std::ceil(2.0 * (skip + span + distance(toVec(tip), node)))) + 4;
    graph_.paths.decodeRange(path, fromLast ? path.steps : 0, tip, !fromLast, reach, pixels_);
    window_.clear();
    for (const Pixel p : pixels_) {
      const double d = distance(toVec(p), node);
      if (d >= skip && d <= skip + span) window_.push_back(toVec(p));
      if (d > skip + span) break;
    }
    if (window_.size() < 3) {
      window_.clear();
      for (const Pixel p : pixels_) window_.push_back(toVec(p));
    }
  }

  // The direction in which an edge leaves its node, from its pixels a little
  // way off (the junction bends the skeleton near it).
  // The pixels used are left in window_.
  Vec2 directionAway(std::int32_t end, Vec2 node, double wide) {
    windowAway(end, node, 0.5 * wide, std::max(8.0, 3.0 * wide));
    Vec2 mean;
    for (const Vec2 p : window_) mean = mean + p;
    mean = (1.0 / static_cast<double>(window_.size())) * mean;
    Vec2 direction = window_.size() >= 3 ? fitLine(window_).direction : unit(mean - node);
    if (dot(direction, mean - node) < 0.0) direction = -1.0 * direction;
    return direction;
  }

  void pairThrough() {
    std::vector<std::vector<std::int32_t>> ends(graph_.nodes.size());
    for (std::size_t e = 0; e < graph_.edges.size(); ++e) {
      if (!alive_[e]) continue;
      for (int side = 0; side < 2; ++side) {
        const std::int32_t end = endOf(static_cast<std::int32_t>(e), side);
        const std::int32_t n = nodeAtEnd(end);
        if (n != kFreeEnd) ends[n].push_back(end);
      }
    }
    const double cosLimit = std::cos(junctions_.straightThroughDegrees * kPi / 180.0);
    for (std::size_t n = 0; n < ends.size(); ++n) {
      const auto& here = ends[n];
      // A busy junction weighs each pair of its ends, fitted below.
      gate_.poll(++steps_,
                 1 + static_cast<std::int64_t>(here.size() * here.size()) / parameters_.work.pairsPerWork);
      if (here.size() == 2) {
        partner_[here[0]] = here[1];
        partner_[here[1]] = here[0];
      }
      if (here.size() < 3 || here.size() > static_cast<std::size_t>(junctions_.maxEnds)) continue;
      std::vector<Vec2> away;
      std::vector<std::vector<Vec2>> windows;
      for (const std::int32_t end : here) {
        away.push_back(directionAway(end, at_[n], width_[n]));
        windows.push_back(window_);
      }
      // Straight and circular continuations compete by how well each fits
      // its pair: where two circles cross shallowly, or a circle's arms run
      // near a line's, the wrong pair may look straight enough too.
      std::vector<Continuation> candidates;
      for (std::size_t i = 0; i < here.size(); ++i)
        for (std::size_t j = i + 1; j < here.size(); ++j) {
          if (here[i] / 2 == here[j] / 2 || -dot(away[i], away[j]) < cosLimit) continue;
          std::vector<Vec2> through = windows[i];
          through.insert(through.end(), windows[j].begin(), windows[j].end());
          const LineFit line = fitLine(through);
          candidates.push_back({line.maxDeviation, i, j, false, line, {}});
        }
      addAlongCircles(here, windows, static_cast<std::int32_t>(n), candidates);
      std::sort(candidates.begin(), candidates.end(),
                [](const Continuation& a, const Continuation& b) { return a.deviation < b.deviation; });
      const Continuation* placedStraight = nullptr;
      const Continuation* placedRound = nullptr;
      for (const Continuation& c : candidates) {
        if (partner_[here[c.i]] >= 0 || partner_[here[c.j]] >= 0) continue;
        partner_[here[c.i]] = here[c.j];
        partner_[here[c.j]] = here[c.i];
        const Continuation*& placed = c.round ? placedRound : placedStraight;
        if (!placed) placed = &c;
      }
      if (placedStraight) {
        // Strokes ending here end on the centre line of the best-fitting
        // straight one running through, which the junction's pixels lean off.
        const LineFit& line = placedStraight->line;
        at_[n] = line.centre + dot(at_[n] - line.centre, line.direction) * line.direction;
      } else if (placedRound) {
        // ... or on the circle's centre line.
        const CircleFit& circle = placedRound->circle;
        at_[n] = circle.centre + circle.radius * unit(at_[n] - circle.centre);
      }
    }
    junctionDegree_.assign(graph_.nodes.size(), 0);
    for (std::size_t n = 0; n < ends.size(); ++n)
      junctionDegree_[n] = static_cast<std::int32_t>(ends[n].size());
  }

  // Pairs of ends that run on along one circle through the junction: a
  // circle or arc that other strokes end on or cross, too tight for its
  // sides to look straight near the junction.
  void addAlongCircles(const std::vector<std::int32_t>& here, const std::vector<std::vector<Vec2>>& windows,
                       std::int32_t n, std::vector<Continuation>& candidates) {
    const double wide = width_[n];
    // A small circle's sides bend too little near the junction to show it:
    // the bend is read over a longer reach of each side.
    std::vector<std::vector<Vec2>> sides(windows.size());
    const double reach = std::max(junctions_.circleThroughReach, junctions_.circleThroughReachWidths * wide);
    for (std::size_t k = 0; k < here.size(); ++k) {
      windowAway(here[k], at_[n], 0.5 * wide, reach);
      sides[k] = window_;
    }
    for (std::size_t i = 0; i < here.size(); ++i) {
      // An edge too short for a window of its own ends at another junction
      // near by: a corner's tangle, no circle to tell.
      if (windows[i].size() < junctions_.circleThroughPoints) continue;
      // The two ends of one edge may pair too: a loop through the
      // junction, a circle that one stroke ends on.
      for (std::size_t j = i + 1; j < here.size(); ++j) {
        if (windows[j].size() < junctions_.circleThroughPoints) continue;
        std::vector<Vec2> both = windows[i];
        both.insert(both.end(), windows[j].begin(), windows[j].end());
        const CircleFit circle = fitCircle(both, parameters_.circles);
        if (!circle.valid || circle.maxDeviation > junctions_.circleThroughDeviation ||
            circle.radius < junctions_.circleThroughRadiusWidths * wide)
          continue;
        if (std::abs(distance(at_[n], circle.centre) - circle.radius) >
            0.5 * wide + junctions_.circleThroughDeviation)
          continue;
        if (!passesBetween(windows[i], windows[j], at_[n], circle.centre)) continue;
        if (!bendsWith(sides[i], circle) || !bendsWith(sides[j], circle)) continue;
        candidates.push_back({circle.maxDeviation, i, j, true, {}, circle});
      }
    }
  }

  // Whether a window itself bends as the circle does: straight arms of a
  // corner fit a circle too, but each on its own is a line.
  bool bendsWith(const std::vector<Vec2>& window, const CircleFit& circle) const {
    const double chord = distance(window.front(), window.back());
    const double sagitta = chord * chord / (8.0 * circle.radius);
    return sagitta >= junctions_.circleThroughSagitta && fitLine(window).maxDeviation >= 0.5 * sagitta;
  }

  // Whether the circle runs from one window through the junction to the
  // other (the junction between them, turning one way), not out and back.
  static bool passesBetween(const std::vector<Vec2>& a, const std::vector<Vec2>& b, Vec2 node, Vec2 centre) {
    const auto meanOf = [](const std::vector<Vec2>& points) {
      Vec2 sum;
      for (const Vec2 p : points) sum = sum + p;
      return (1.0 / static_cast<double>(points.size())) * sum;
    };
    const Vec2 from = meanOf(a) - centre, at = node - centre, to = meanOf(b) - centre;
    const double first = std::atan2(cross(from, at), dot(from, at));
    const double second = std::atan2(cross(at, to), dot(at, to));
    return first * second > 0.0;
  }

  ChainEnd endKind(std::int32_t end) {
    const std::int32_t n = nodeAtEnd(end);
    return n != kFreeEnd && junctionDegree_[n] >= 3 ? ChainEnd::Junction : ChainEnd::Free;
  }

  // Follows pieces from `end` (the end a chain enters an edge by).
  void follow(std::int32_t end, ChainPlan& chain, std::vector<bool>& used) {
    for (;;) {
      const std::int32_t edge = end / 2;
      used[edge] = true;
      chain.pieces.push_back({edge, (end & 1) != 0});
      // Flipping the lowest bit gives the other end of the same edge.
      const std::int32_t out = end ^ 1;
      const std::int32_t next = partner_[out];
      if (next < 0) {
        chain.endEnd = endKind(out);
        return;
      }
      // Pairs are mutual, so the walk can only run into a used edge by coming round to where it
      // began.
      if (used[next / 2]) {
        chain.closed = true;
        return;
      }
      end = next;
    }
  }

  ResolvedGraph plan() {
    ResolvedGraph result;
    std::vector<bool> used(graph_.edges.size(), false);
    for (std::size_t e = 0; e < graph_.edges.size(); ++e) {
      gate_.poll(++steps_);
      if (!alive_[e] || used[e] || graph_.edges[e].loop) continue;
      for (int side = 0; side < 2; ++side) {
        const std::int32_t end = endOf(static_cast<std::int32_t>(e), side);
        if (partner_[end] >= 0 || used[e]) continue;
        ChainPlan chain;
        chain.startEnd = endKind(end);
        follow(end, chain, used);
        result.chains.push_back(std::move(chain));
      }
    }
    // Whatever is left runs in rings through junctions, or is a loop.
    for (std::size_t e = 0; e < graph_.edges.size(); ++e) {
      if (!alive_[e] || used[e]) continue;
      ChainPlan chain;
      follow(endOf(static_cast<std::int32_t>(e), 0), chain, used);
      chain.closed = true;
      result.chains.push_back(std::move(chain));
    }
    result.nodeOf.resize(graph_.nodes.size());
    result.nodeAt.resize(graph_.nodes.size());
    for (std::size_t n = 0; n < graph_.nodes.size(); ++n) {
      const std::int32_t r = root(static_cast<std::int32_t>(n));
      result.nodeOf[n] = r;
      result.nodeAt[n] = at_[r];
      if (r == static_cast<std::int32_t>(n) && junctionDegree_[n] == 0) result.lonelyNodes.push_back(r);
    }
    return result;
  }

  const SkeletonGraph& graph_;
  TraceGate& gate_;
  const TraceParameters& parameters_;
  const TraceParameters::Junctions& junctions_;
  std::int64_t steps_ = 0;
  std::vector<std::int32_t> parent_;
  std::vector<Vec2> at_;
  std::vector<double> weight_;
  std::vector<double> width_;
  std::vector<bool> alive_;
  std::vector<double> length_;
  // By edge end: the end that continues it, or −1.
  std::vector<std::int32_t> partner_;
  std::vector<std::int32_t> junctionDegree_;
  std::vector<Pixel> pixels_;
  std::vector<Vec2> window_;
};

}  // namespace

ResolvedGraph resolveJunctions(const SkeletonGraph& graph, const BitRaster& ink, TraceGate& gate,
                               const TraceParameters& parameters) {
  return Resolver(graph, ink, gate, parameters).run();
}

namespace {

// Gathers a chain's points into pieces of at most maxPoints.
class PieceWriter {
 public:
  PieceWriter(const ChainPlan& plan, std::size_t maxPoints, ChainPoints& out,
              const std::function<void(const ChainPoints&)>& piece)
      : plan_(plan), maxPoints_(std::max<std::size_t>(2, maxPoints)), out_(out), piece_(piece) {
    out_.points.clear();
    out_.junctions.clear();
    out_.closed = plan.closed;
    out_.startEnd = plan.startEnd;
    out_.endEnd = plan.endEnd;
  }

  void add(Vec2 at, bool junction) {
    if (out_.points.size() == maxPoints_) {
      // A full piece goes, and the next starts where it ended.
      const Vec2 last = out_.points.back();
      const bool lastJunction = !out_.junctions.empty() && out_.junctions.back() + 1 == out_.points.size();
      if (!cut_) {
        first_ = out_.points.front();
        // A ring is cut at its start too.
        if (plan_.closed) out_.startEnd = ChainEnd::Junction;
      }
      cut_ = true;
      out_.closed = false;
      out_.endEnd = ChainEnd::Junction;
      piece_(out_);
      out_.points.assign(1, last);
      out_.junctions.clear();
      if (lastJunction) out_.junctions.push_back(0);
      out_.startEnd = ChainEnd::Junction;
    }
    if (junction) out_.junctions.push_back(out_.points.size());
    out_.points.push_back(at);
  }
  bool lastIsJunctionAt(Vec2 at) const {
    return !out_.junctions.empty() && out_.junctions.back() + 1 == out_.points.size() &&
           out_.points.back() == at;
  }

  void finish() {
    if (plan_.closed && !cut_) {
      // A ring names its first junction again at the end.
      if (out_.points.size() > 1 && lastIsJunctionAt(out_.points.front())) {
        out_.points.pop_back();
        out_.junctions.pop_back();
      }
    } else if (plan_.closed) {
      if (out_.points.back() != first_) add(first_, false);
      out_.closed = false;
      out_.endEnd = ChainEnd::Junction;
    } else {
      out_.endEnd = plan_.endEnd;
    }
    if (!out_.points.empty()) piece_(out_);
  }

 private:
  const ChainPlan& plan_;
  std::size_t maxPoints_;
  ChainPoints& out_;
  const std::function<void(const ChainPoints&)>& piece_;
  bool cut_ = false;
  Vec2 first_;
};

// Pixels of an edge read at a time: a long edge is not held whole.
constexpr std::int32_t kPixelBatch = 4096;

}  // namespace

void decodeChain(const SkeletonGraph& graph, const ResolvedGraph& resolved, const ChainPlan& plan,
                 std::size_t maxPoints, ChainPoints& points,
                 const std::function<void(const ChainPoints&)>& piece) {
  PieceWriter writer(plan, maxPoints, points, piece);
  std::vector<Pixel> pixels;
  auto addNode = [&](std::int32_t node) {
    if (node == kFreeEnd) return;
    const Vec2 at = resolved.nodeAt[node];
    if (!writer.lastIsJunctionAt(at)) writer.add(at, true);
  };
  for (const ChainPiece& chainPiece : plan.pieces) {
    const SkeletonEdge& edge = graph.edges[chainPiece.edge];
    const bool forward = !chainPiece.reversed;
    addNode(forward ? edge.from : edge.to);
    std::int32_t index = forward ? 0 : edge.path.steps;
    Pixel at = forward ? edge.path.first : graph.paths.last(edge.path);
    for (;;) {
      graph.paths.decodeRange(edge.path, index, at, forward, kPixelBatch + 1, pixels);
      // The batch's last pixel starts the next batch.
      const bool more = pixels.size() == static_cast<std::size_t>(kPixelBatch) + 1;
      const std::size_t take = more ? pixels.size() - 1 : pixels.size();
      for (std::size_t k = 0; k < take; ++k) writer.add(toVec(pixels[k]), false);
      if (!more) break;
      at = pixels.back();
      index += forward ? kPixelBatch : -kPixelBatch;
    }
    addNode(forward ? edge.to : edge.from);
  }
  writer.finish();
}

}  // namespace rl::centerline
