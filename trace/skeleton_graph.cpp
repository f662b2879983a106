#include "trace/skeleton_graph.h"

#include <bit>
#include <functional>
#include <numeric>
#include <unordered_map>

namespace rl::centerline {
namespace {

// Straight steps first, so that a path takes the corner-free way.
constexpr int kStepOrder[8] = {0, 2, 4, 6, 1, 3, 5, 7};

int neighbourCount(const BitRaster& raster, Pixel p) {
  int count = 0;
  for (const Pixel d : kSteps) count += raster.at(p.x + d.x, p.y + d.y);
  return count;
}

template <typename Visit>
void forEachPixel(const BitRaster& raster, TraceGate& gate, std::int64_t progressBase, Visit visit) {
  for (std::int32_t y = 0; y < raster.height(); ++y) {
    gate.poll(progressBase + y);
    const InkWord* row = raster.row(y);
    for (std::int32_t i = 0; i < raster.stride(); ++i) {
      for (InkWord bits = row[i]; bits != 0; bits &= bits - 1)
        visit(Pixel{i * 64 + std::countr_zero(bits), y});
    }
  }
}

// Junction pixels clustered between polls.
constexpr std::size_t kPixelsPerPoll = 1 << 12;

class Junctions {
 public:
  explicit Junctions(std::int32_t width) : width_(width) {}

  void add(Pixel p) {
    index_.emplace(key(p), static_cast<std::int32_t>(pixels_.size()));
    pixels_.push_back(p);
  }
  const std::vector<Pixel>& pixels() const { return pixels_; }

  // Groups touching junction pixels into nodes.
  void cluster(std::vector<SkeletonNode>& nodes, TraceGate& gate, std::int64_t done) {
    std::vector<std::int32_t> parent(pixels_.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](std::int32_t i) {
      while (parent[i] != i) i = parent[i] = parent[parent[i]];
      return i;
    };
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
      if (i % kPixelsPerPoll == 0) gate.poll(done);
      for (const Pixel d : kSteps) {
        const auto other = index_.find(key({pixels_[i].x + d.x, pixels_[i].y + d.y}));
        if (other != index_.end()) parent[root(static_cast<std::int32_t>(i))] = root(other->second);
      }
    }
    // Counted first, so that the nodes take no more room than they fill.
    std::size_t roots = 0;
    for (std::size_t i = 0; i < pixels_.size(); ++i)
      roots += root(static_cast<std::int32_t>(i)) == static_cast<std::int32_t>(i);
    nodes.reserve(roots);
    std::vector<std::int32_t> nodeOfRoot(pixels_.size(), -1);
    node_.assign(pixels_.size(), -1);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
      const std::int32_t r = root(static_cast<std::int32_t>(i));
      if (nodeOfRoot[r] < 0) {
        nodeOfRoot[r] = static_cast<std::int32_t>(nodes.size());
        nodes.push_back({{0.0, 0.0}, pixels_[i], 0});
      }
      SkeletonNode& node = nodes[nodeOfRoot[r]];
      node.at.x += pixels_[i].x;
      node.at.y += pixels_[i].y;
      ++node.pixels;
      node_[i] = nodeOfRoot[r];
    }
    for (SkeletonNode& node : nodes)
      if (node.pixels > 0) node.at = {node.at.x / node.pixels, node.at.y / node.pixels};
  }

  // A node touching pixel p other than `besides`, or kFreeEnd.
  std::int32_t nodeNear(Pixel p, std::int32_t besides) const {
    for (const Pixel d : kSteps) {
      const auto found = index_.find(key({p.x + d.x, p.y + d.y}));
      if (found != index_.end() && node_[found->second] != besides) return node_[found->second];
    }
    return kFreeEnd;
  }

 private:
  std::int64_t key(Pixel p) const { return std::int64_t{p.y} * (width_ + 2) + p.x; }

  std::int32_t width_;
  std::vector<Pixel> pixels_;
  std::vector<std::int32_t> node_;
  std::unordered_map<std::int64_t, std::int32_t> index_;
};

// Steps of a walk between polls: one path may run through the whole sheet.
constexpr std::int32_t kStepsPerPoll = 1 << 14;

// Walks from `start` (already taken out) through the pixels left, taking
// each out, and records the steps.
void walk(BitRaster& skeleton, PathStore& store, PathSpan& path, Pixel start, Pixel& last, TraceGate& gate,
          std::int64_t done) {
  last = start;
  for (;;) {
    if (path.steps % kStepsPerPoll == kStepsPerPoll - 1) gate.poll(done);
    int taken = -1;
    for (const int code : kStepOrder) {
      const Pixel next{last.x + kSteps[code].x, last.y + kSteps[code].y};
      if (skeleton.at(next.x, next.y)) {
        taken = code;
        last = next;
        break;
      }
    }
    if (taken < 0) return;
    skeleton.clear(last.x, last.y);
    store.step(path, taken);
  }
}

// Rows a band of the classifying holds at least, and bands a thread.
constexpr std::int32_t kLeastBandRows = 32;
constexpr int kBandsPerThread = 4;

// The junction and lone pixels of a band of rows, in row order.
struct BandPixels {
  std::vector<Pixel> junctions, lone;
};

void classifyBand(const BitRaster& skeleton, std::int32_t y0, std::int32_t y1, BandPixels& out,
                  const std::function<void(std::int32_t)>& rowDone) {
  for (std::int32_t y = y0; y < y1; ++y) {
    rowDone(y);
    const InkWord* row = skeleton.row(y);
    for (std::int32_t i = 0; i < skeleton.stride(); ++i)
      for (InkWord bits = row[i]; bits != 0; bits &= bits - 1) {
        const Pixel p{i * 64 + std::countr_zero(bits), y};
        const int count = neighbourCount(skeleton, p);
        if (count >= 3) out.junctions.push_back(p);
        if (count == 0) out.lone.push_back(p);
      }
  }
}

}  // namespace

SkeletonGraph extractGraph(BitRaster& skeleton, TraceGate& gate, WorkPool& pool, std::int64_t progressBase) {
  SkeletonGraph graph;
  Junctions junctions(skeleton.width());
  {
    const std::vector<std::int32_t> bands =
        rowBands(skeleton.height(), pool.threads(), kBandsPerThread, kLeastBandRows);
    std::vector<BandPixels> found(bands.size() - 1);
    const std::function<void(std::int32_t)> rowDone = [&](std::int32_t y) {
      if (pool.onCaller()) gate.poll(progressBase + y);
    };
    pool.run(
        found.size(),
        [&](std::size_t k) { classifyBand(skeleton, bands[k], bands[k + 1], found[k], rowDone); }, gate,
        progressBase);
    for (const BandPixels& band : found) {
      for (const Pixel p : band.junctions) junctions.add(p);
      graph.lone.insert(graph.lone.end(), band.lone.begin(), band.lone.end());
    }
  }
  junctions.cluster(graph.nodes, gate, progressBase + skeleton.height());
  for (const Pixel p : junctions.pixels()) skeleton.clear(p.x, p.y);
  for (const Pixel p : graph.lone) skeleton.clear(p.x, p.y);

  // Open paths start at a pixel with at most one neighbour left.
  forEachPixel(skeleton, gate, progressBase + skeleton.height(), [&](Pixel p) {
    if (!skeleton.at(p.x, p.y) || neighbourCount(skeleton, p) > 1) return;
    skeleton.clear(p.x, p.y);
    SkeletonEdge edge;
    edge.path = graph.paths.begin(p);
    Pixel last;
    walk(skeleton, graph.paths, edge.path, p, last, gate, progressBase + skeleton.height() + p.y);
    edge.from = junctions.nodeNear(p, kFreeEnd);
    edge.to = junctions.nodeNear(last, edge.path.steps == 0 ? edge.from : kFreeEnd);
    graph.edges.push_back(edge);
  });
  // What is left are loops.
  forEachPixel(skeleton, gate, progressBase + 2 * std::int64_t{skeleton.height()}, [&](Pixel p) {
    if (!skeleton.at(p.x, p.y)) return;
    skeleton.clear(p.x, p.y);
    SkeletonEdge edge;
    edge.loop = true;
    edge.path = graph.paths.begin(p);
    Pixel last;
    walk(skeleton, graph.paths, edge.path, p, last, gate,
         progressBase + 2 * std::int64_t{skeleton.height()} + p.y);
    graph.edges.push_back(edge);
  });
  return graph;
}

}  // namespace rl::centerline
