#include "trace/stroke_output.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "trace/chain_shape.h"
#include "trace/dots.h"
#include "trace/plane.h"
#include "trace/stroke_bridges.h"
#include "trace/stroke_width.h"

namespace rl::centerline {
namespace {

// Out of the fragment past its first (or last) point, seen from `reach` back along it.
Vec2 outwardFrom(const std::vector<Vec2>& points, bool atStart, double reach) {
  const std::size_t n = points.size();
  const Vec2 tip = atStart ? points.front() : points.back();
  Vec2 back = atStart ? points.back() : points.front();
  for (std::size_t k = 1; k < n; ++k) {
    const Vec2 p = atStart ? points[k] : points[n - 1 - k];
    if (distance(p, tip) >= reach) {
      back = p;
      break;
    }
  }
  return unit(tip - back);
}

// One step of the output, shaped on any thread of the pool: a fragment
// bridged to nothing, the fragments of one broken stroke joined, or a speck.
struct Shaping {
  std::int64_t done = 0;  // the progress it stands for
  std::int32_t alone = -1;
  ChainPoints run;  // when neither alone nor speck is set
  double width = 1.0;
  std::int32_t speck = -1;
  double cost = 0.0;             // about the work it takes, to schedule it
  std::vector<Entity> entities;  // what it becomes, in order
};

class StrokeWriter {
 public:
  StrokeWriter(const SkeletonGraph& graph, const ResolvedGraph& resolved, const BitRaster& ink,
               const PackedRows& fills, TraceGate& gate, WorkPool& pool, std::int64_t progressBase,
               const TraceParameters& parameters)
      : graph_(graph),
        resolved_(resolved),
        ink_(ink),
        fills_(fills),
        gate_(gate),
        pool_(pool),
        base_(progressBase),
        parameters_(parameters),
        strokes_(parameters.strokes),
        work_(parameters.work) {}

  // The fits, then the writing: each a part of the gate's stage, a step a fragment.
  void run(const std::function<void(const Entity&)>& hand) {
    const std::int64_t fragments = chainCount() + speckCount();
    gate_.part(base_, fragments, fragments);
    measureTips();
    const std::vector<std::int32_t> partner = bridgeFragments(
        tips_, [&](std::int32_t i, std::vector<Vec2>& out) { pointsOf(i, out); }, parameters_);
    gate_.part(base_ + fragments, fragments, fragments);
    std::int64_t written = 0;
    std::vector<bool> done(tips_.size(), false);
    std::vector<Shaping> batch;
    std::vector<std::size_t> order;
    const auto flush = [&] {
      // The longest first, so that no thread is left with a long one at the end.
      order.resize(batch.size());
      std::iota(order.begin(), order.end(), std::size_t{0});
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return batch[a].cost > batch[b].cost; });
      pool_.run(
          batch.size(), [&](std::size_t j) { shape(batch[order[j]]); }, gate_, batch.back().done,
          work_.shapingWork);
      for (const Shaping& shaping : batch)
        for (const Entity& entity : shaping.entities) hand(entity);
      batch.clear();
    };
    for (std::size_t i = 0; i < tips_.size(); ++i) {
      gate_.poll(written++);
      if (done[i]) continue;
      const auto fragment = static_cast<std::int32_t>(i);
      Shaping& shaping = batch.emplace_back();
      shaping.done = written;
      if (partner[2 * i] == kNoBridge && partner[2 * i + 1] == kNoBridge) {
        done[i] = true;
        shaping.alone = fragment;
        // A chain of several pieces is longer than any other.
        const FragmentTips& tip = tips_[i];
        shaping.cost = tip.length > 0.0 || fragment >= chainCount() ? tip.length
                                                                    : std::numeric_limits<double>::infinity();
      } else {
        shaping.width = joinRun(fragment, partner, done, shaping.run);
        shaping.cost = static_cast<double>(shaping.run.points.size());
      }
      if (batch.size() == work_.shapingBatch) flush();
    }
    for (std::int32_t k = 0; k < speckCount(); ++k) {
      if (bridgeable_[static_cast<std::size_t>(k)]) continue;
      gate_.poll(written++);
      Shaping& shaping = batch.emplace_back();
      shaping.done = written;
      shaping.speck = k;
      if (batch.size() == work_.shapingBatch) flush();
    }
    if (!batch.empty()) flush();
  }

 private:
  std::int32_t chainCount() const { return static_cast<std::int32_t>(resolved_.chains.size()); }
  std::int32_t lonelyCount() const { return static_cast<std::int32_t>(resolved_.lonelyNodes.size()); }

  std::int32_t speckCount() const {
    return static_cast<std::int32_t>(resolved_.lonelyNodes.size() + graph_.lone.size());
  }
  // Speck k: a lonely node's, then a lone pixel.
  Pixel speckPixel(std::int32_t k) const {
    return k < lonelyCount() ? graph_.nodes[resolved_.lonelyNodes[k]].anchor
                             : graph_.lone[static_cast<std::size_t>(k - lonelyCount())];
  }
  // Fragments past the chains are the specks that may bridge.
  Pixel speckAt(std::int32_t i) const { return nearSpecks_[static_cast<std::size_t>(i - chainCount())]; }

  void decode(std::int32_t i, ChainPoints& out) const {
    if (i < chainCount()) {
      // Whole: only chains short enough to be bridged are decoded here.
      decodeChain(graph_, resolved_, resolved_.chains[i], std::numeric_limits<std::size_t>::max(), out,
                  [](const ChainPoints&) {});
      return;
    }
    out = ChainPoints{};
    out.points.push_back(toVec(speckAt(i)));
  }

  void pointsOf(std::int32_t i, std::vector<Vec2>& out) {
    decode(i, scratch_);
    out = scratch_.points;
  }

  // A chain's ends as bridging sees them.
  FragmentTips tipOf(std::int32_t i, ChainPoints& scratch) const {
    std::size_t pieces = 0;
    double firstWidth = 1.0;
    decodeChain(graph_, resolved_, resolved_.chains[static_cast<std::size_t>(i)],
                parameters_.junctions.maxChainPoints, scratch, [&](const ChainPoints& piece) {
                  if (pieces++ == 0 && !piece.points.empty()) firstWidth = widthAtMiddle(piece.points);
                });
    FragmentTips tip;
    if (pieces > 1) {
      // Far too long for a stroke a scan broke: no bridge leaves it, so it
      // is never held whole.
      tip.width = firstWidth;
      return tip;
    }
    const std::vector<Vec2>& p = scratch.points;
    if (p.empty()) return tip;  // no end to bridge, nothing to write
    tip.start = p.front();
    tip.end = p.back();
    tip.width = widthAtMiddle(p);
    tip.length = pathLength(p);
    tip.directed = tip.length >= parameters_.bridges.directedLength;
    const double reach = std::max(strokes_.directionReach, 2.0 * tip.width);
    tip.startOutward = outwardFrom(p, true, reach);
    tip.endOutward = outwardFrom(p, false, reach);
    tip.startInk = inkRunAlong(ink_, tip.start, tip.startOutward, tip.width + 3.0);
    tip.endInk = inkRunAlong(ink_, tip.end, tip.endOutward, tip.width + 3.0);
    tip.startFree = !scratch.closed && scratch.startEnd == ChainEnd::Free;
    tip.endFree = !scratch.closed && scratch.endEnd == ChainEnd::Free;
    return tip;
  }

  void measureTips() {
    tips_.resize(static_cast<std::size_t>(chainCount()));
    const std::size_t each = work_.tipsPerItem;
    pool_.run((tips_.size() + each - 1) / each,
              [&](std::size_t block) {
                ChainPoints scratch;
                const std::size_t end = std::min(tips_.size(), (block + 1) * each);
                for (std::size_t i = block * each; i < end; ++i)
                  tips_[i] = tipOf(static_cast<std::int32_t>(i), scratch);
              },
              gate_, 0, work_.shapingWork);
    std::vector<std::pair<double, double>> widths;  // width, length
    double total = 0.0;
    for (const FragmentTips& tip : tips_)
      if (tip.directed) {
        widths.push_back({tip.width, tip.length});
        total += tip.length;
      }
    // Most specks of a noisy sheet lie far from every stroke's end: only the
    // others are fragments.
    std::vector<std::int64_t> endCells;
    for (const FragmentTips& tip : tips_) {
      if (tip.startFree) endCells.push_back(cellKey(tip.start));
      if (tip.endFree) endCells.push_back(cellKey(tip.end));
    }
    std::sort(endCells.begin(), endCells.end());
    bridgeable_.assign(static_cast<std::size_t>(speckCount()), false);
    for (std::int32_t k = 0; k < speckCount(); ++k) {
      gate_.poll(chainCount() + k);
      const Pixel p = speckPixel(k);
      if (!nearCell(endCells, p)) continue;
      bridgeable_[static_cast<std::size_t>(k)] = true;
      nearSpecks_.push_back(p);
      FragmentTips tip;
      tip.start = tip.end = toVec(p);
      tip.startFree = tip.endFree = true;
      tips_.push_back(tip);
    }
    std::sort(widths.begin(), widths.end());
    double below = 0.0;
    for (const auto& [width, length] : widths) {
      below += length;
      if (below >= strokes_.lightPenShare * total) {
        lightPen_ = width;
        break;
      }
    }
  }

  static std::int64_t cellKey(std::int64_t cx, std::int64_t cy) { return (cy << 32) | cx; }
  std::int64_t cellKey(Vec2 p) const {
    return cellKey(static_cast<std::int64_t>(p.x / strokes_.speckCell),
                   static_cast<std::int64_t>(p.y / strokes_.speckCell));
  }
  bool nearCell(const std::vector<std::int64_t>& cells, Pixel p) const {
    const std::int64_t cx = p.x / strokes_.speckCell, cy = p.y / strokes_.speckCell;
    for (std::int64_t y = std::max<std::int64_t>(0, cy - 1); y <= cy + 1; ++y)
      for (std::int64_t x = std::max<std::int64_t>(0, cx - 1); x <= cx + 1; ++x)
        if (std::binary_search(cells.begin(), cells.end(), cellKey(x, y))) return true;
    return false;
  }

  // The stroke's width across its middle: enough for bridging, and cheap.
  double widthAtMiddle(const std::vector<Vec2>& p) const {
    const std::size_t n = p.size(), m = n / 2, reach = 3;
    if (n < 2) return std::max(1.0, strokeWidthAt(ink_, nearestPixel(p[m])));
    const Vec2 along = p[std::min(n - 1, m + reach)] - p[m >= reach ? m - reach : 0];
    return std::max(1.0, acrossStroke(ink_, nearestPixel(p[m]), along).width);
  }

  double narrowestDot() const { return std::max(strokes_.narrowestDot, lightPen_); }

  std::optional<Entity> dotOrNothing(Pixel seed) const {
    if (auto point = roundDotAt(ink_, seed, parameters_.dots); point && point->width >= narrowestDot())
      return *point;
    return std::nullopt;
  }

  // A POINT narrower than the sheet's dots is noise.
  std::optional<Entity> worthKeeping(const Entity& entity) const {
    if (const auto* point = std::get_if<PointEntity>(&entity))
      if (point->width < narrowestDot()) return std::nullopt;
    return entity;
  }

  // Reads only what the sequential steps left, so shapings run side by side.
  void shape(Shaping& shaping) const {
    const auto keep = [&](std::optional<Entity> entity) {
      if (entity) shaping.entities.push_back(std::move(*entity));
    };
    if (shaping.speck >= 0) {
      keep(dotOrNothing(speckPixel(shaping.speck)));
    } else if (shaping.alone < 0) {
      keep(shaped(shaping.run, shaping.width));
    } else if (shaping.alone >= chainCount()) {
      keep(dotOrNothing(speckAt(shaping.alone)));
    } else {
      // A chain bridged to nothing, shaped in pieces when it is very long.
      const auto i = static_cast<std::size_t>(shaping.alone);
      const double width = tips_[i].width;
      ChainPoints scratch;
      decodeChain(graph_, resolved_, resolved_.chains[i], parameters_.junctions.maxChainPoints, scratch,
                  [&](const ChainPoints& piece) {
                    if (!piece.points.empty()) keep(shaped(piece, width));
                  });
    }
  }

  // A chain touching nothing too short for a stroke is a dot, or noise; so
  // is a short chain far narrower than the sheet's lightest pen.
  std::optional<Entity> shaped(const ChainPoints& chain, double width) const {
    const double length = pathLength(chain.points);
    const bool isolated =
        chain.junctions.empty() &&
        (chain.closed || (chain.startEnd == ChainEnd::Free && chain.endEnd == ChainEnd::Free));
    const Pixel middle = nearestPixel(chain.points[chain.points.size() / 2]);
    if (isolated && !chain.closed && length + width < strokes_.shortestStroke) return dotOrNothing(middle);
    if (isolated && chain.closed && length < kPi * width) return dotOrNothing(middle);
    if (lightPen_ >= strokes_.noiseLeastLightPen && width < strokes_.noiseUnderLightPen * lightPen_ &&
        length < strokes_.noiseLengthLightPens * lightPen_)
      return std::nullopt;
    return worthKeeping(shapeChain(chain, ink_, fills_, parameters_));
  }

  // The fragments bridged to i, in order along the stroke, as one chain;
  // the widest of their widths.
  double joinRun(std::int32_t i, const std::vector<std::int32_t>& partner, std::vector<bool>& done,
                 ChainPoints& out) {
    // Back to the run's first end: one without a bridge, or i's start on a ring.
    std::int32_t entry = 2 * i;
    bool closed = false;
    while (partner[entry] != kNoBridge) {
      entry = partner[entry] ^ 1;
      if (entry / 2 == i) {
        closed = true;
        entry = 2 * i;
        break;
      }
    }
    out = ChainPoints{};
    out.closed = closed;
    double width = 1.0;
    for (std::int32_t at = entry;;) {
      const std::int32_t f = at / 2;
      done[static_cast<std::size_t>(f)] = true;
      width = std::max(width, tips_[static_cast<std::size_t>(f)].width);
      decode(f, scratch_);
      if (at % 2 == 1) reverse(scratch_);
      if (out.points.empty()) out.startEnd = scratch_.startEnd;
      for (const std::size_t j : scratch_.junctions) out.junctions.push_back(out.points.size() + j);
      out.points.insert(out.points.end(), scratch_.points.begin(), scratch_.points.end());
      out.endEnd = scratch_.endEnd;
      const std::int32_t next = partner[at ^ 1];
      if (next == kNoBridge || next == entry) break;
      at = next;
    }
    if (closed) out.startEnd = out.endEnd = ChainEnd::Free;
    return width;
  }

  static void reverse(ChainPoints& chain) {
    const std::size_t n = chain.points.size();
    std::reverse(chain.points.begin(), chain.points.end());
    for (std::size_t& j : chain.junctions) j = n - 1 - j;
    std::reverse(chain.junctions.begin(), chain.junctions.end());
    std::swap(chain.startEnd, chain.endEnd);
  }

  const SkeletonGraph& graph_;
  const ResolvedGraph& resolved_;
  const BitRaster& ink_;
  const PackedRows& fills_;
  TraceGate& gate_;
  WorkPool& pool_;
  std::int64_t base_;
  const TraceParameters& parameters_;
  const TraceParameters::Strokes& strokes_;
  const TraceParameters::Work& work_;
  std::vector<FragmentTips> tips_;
  std::vector<Pixel> nearSpecks_;
  std::vector<bool> bridgeable_;  // by speck
  double lightPen_ = 1.0;
  ChainPoints scratch_;
};

}  // namespace

void writeStrokes(const SkeletonGraph& graph, const ResolvedGraph& resolved, const BitRaster& ink,
                  const PackedRows& fills, TraceGate& gate, WorkPool& pool, std::int64_t progressBase,
                  const TraceParameters& parameters, const std::function<void(const Entity&)>& hand) {
  StrokeWriter(graph, resolved, ink, fills, gate, pool, progressBase, parameters).run(hand);
}

}  // namespace rl::centerline
