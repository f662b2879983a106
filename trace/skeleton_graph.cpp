#include "trace/skeleton_graph.h"

#include <algorithm>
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
    // The first match in kSteps order wins. Passing kFreeEnd as besides excludes nothing, since
    // after clustering no junction pixel carries that number.
    for (const Pixel d : kSteps) {
      const auto found = index_.find(key({p.x + d.x, p.y + d.y}));
      if (found != index_.end() && node_[found->second] != besides) return node_[found->second];
    }
    return kFreeEnd;
  }

 private:
  // Two spare columns keep neighbours just outside the raster from sharing a key with a real
  // pixel. With width 10, (10, 0) gives 10, (−1, 1) gives 11 and (0, 1) gives 12.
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
void walk(BitRaster& skeleton, PathStore& store, PathSpan& path, Pixel start, Pixel& last,
          const std::function<void()>& poll) {
  last = start;
  for (;;) {
    if (path.steps % kStepsPerPoll == kStepsPerPoll - 1) poll();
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

// The paths of rows [y0, y1) as a scan of those rows finds them: the open
// ones first, each from its first pixel, then the loops; each list in the
// order of the pixels they start from.
struct BandPaths {
  std::vector<SkeletonEdge> open, loops;
  PathStore paths;
};

void walkRows(BitRaster& skeleton, std::int32_t y0, std::int32_t y1, const Junctions& junctions,
              BandPaths& out, const std::function<void(std::int32_t)>& rowDone) {
  const auto eachPixel = [&](const auto& visit) {
    for (std::int32_t y = y0; y < y1; ++y) {
      rowDone(y);
      const InkWord* row = skeleton.row(y);
      for (std::int32_t i = 0; i < skeleton.stride(); ++i)
        for (InkWord bits = row[i]; bits != 0; bits &= bits - 1)
          visit(Pixel{i * 64 + std::countr_zero(bits), y});
    }
  };
  // Open paths start at a pixel with at most one neighbour left.
  eachPixel([&](Pixel p) {
    if (!skeleton.at(p.x, p.y) || neighbourCount(skeleton, p) > 1) return;
    skeleton.clear(p.x, p.y);
    SkeletonEdge edge;
    edge.path = out.paths.begin(p);
    Pixel last;
    walk(skeleton, out.paths, edge.path, p, last, [&] { rowDone(p.y); });
    edge.from = junctions.nodeNear(p, kFreeEnd);
    edge.to = junctions.nodeNear(last, edge.path.steps == 0 ? edge.from : kFreeEnd);
    out.open.push_back(edge);
  });
  // What is left are loops.
  eachPixel([&](Pixel p) {
    if (!skeleton.at(p.x, p.y)) return;
    skeleton.clear(p.x, p.y);
    SkeletonEdge edge;
    edge.loop = true;
    edge.path = out.paths.begin(p);
    Pixel last;
    walk(skeleton, out.paths, edge.path, p, last, [&] { rowDone(p.y); });
    out.loops.push_back(edge);
  });
}

// The pixels of rows [y0, y1) with a neighbour beyond them: where paths
// leave the band.
std::vector<Pixel> bandEdgePixels(const BitRaster& skeleton, std::int32_t y0, std::int32_t y1) {
  std::vector<Pixel> found;
  for (const auto& [y, beyond] : {std::pair{y0, y0 - 1}, std::pair{y1 - 1, y1}}) {
    if (beyond < 0 || beyond >= skeleton.height()) continue;
    for (std::int32_t x = 0; x < skeleton.width(); ++x)
      if (skeleton.at(x, y) &&
          (skeleton.at(x - 1, beyond) || skeleton.at(x, beyond) || skeleton.at(x + 1, beyond)))
        found.push_back({x, y});
  }
  return found;
}

// Takes out of rows [y0, y1) every pixel joined within them to the seeds;
// returns them.
std::vector<Pixel> takeJoined(BitRaster& skeleton, std::int32_t y0, std::int32_t y1,
                              std::vector<Pixel> seeds) {
  std::vector<Pixel> taken;
  for (const Pixel p : seeds) skeleton.clear(p.x, p.y);
  while (!seeds.empty()) {
    const Pixel p = seeds.back();
    seeds.pop_back();
    taken.push_back(p);
    for (const Pixel d : kSteps) {
      const Pixel q{p.x + d.x, p.y + d.y};
      if (q.y < y0 || q.y >= y1 || !skeleton.at(q.x, q.y)) continue;
      skeleton.clear(q.x, q.y);
      seeds.push_back(q);
    }
  }
  return taken;
}

bool startsBefore(const SkeletonEdge& a, const SkeletonEdge& b) {
  return a.path.first.y != b.path.first.y ? a.path.first.y < b.path.first.y : a.path.first.x < b.path.first.x;
}

}  // namespace

SkeletonGraph extractGraph(BitRaster& skeleton, TraceGate& gate, WorkPool& pool,
                           const TraceParameters::Work::Bands& shape, std::int64_t progressBase) {
  SkeletonGraph graph;
  Junctions junctions(skeleton.width());
  {
    const std::vector<std::int32_t> bands = rowBands(skeleton.height(), pool.threads(), shape);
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

  // A path lies in one band or crosses bands. Those in one band are walked
  // band by band, side by side; those crossing bands are taken out and
  // walked in bands twice as high, and so on until one band is the sheet.
  // Each is walked as a scan of the whole sheet would walk it, and all are
  // put in the order of the pixels they start from, as that scan finds them.
  std::vector<std::int32_t> bands = rowBands(skeleton.height(), pool.threads(), shape);
  const std::int64_t walkBase = progressBase + skeleton.height();
  const std::function<void(std::int32_t)> rowDone = [&](std::int32_t y) {
    if (pool.onCaller()) gate.poll(walkBase + y);
  };
  std::vector<BandPaths> walked;
  for (;;) {
    const std::size_t count = bands.size() - 1;
    if (count <= 1) {
      walkRows(skeleton, 0, skeleton.height(), junctions, walked.emplace_back(),
               [&](std::int32_t y) { gate.poll(walkBase + y); });
      break;
    }
    std::vector<std::vector<Pixel>> crossing(count);
    pool.run(
        count, [&](std::size_t k) { crossing[k] = bandEdgePixels(skeleton, bands[k], bands[k + 1]); }, gate,
        walkBase);
    pool.run(
        count,
        [&](std::size_t k) { crossing[k] = takeJoined(skeleton, bands[k], bands[k + 1], crossing[k]); }, gate,
        walkBase);
    const std::size_t first = walked.size();
    walked.resize(first + count);
    pool.run(
        count,
        [&](std::size_t k) {
          walkRows(skeleton, bands[k], bands[k + 1], junctions, walked[first + k], rowDone);
        },
        gate, walkBase);
    for (const std::vector<Pixel>& pixels : crossing)
      for (const Pixel p : pixels) skeleton.set(p.x, p.y);
    std::vector<std::int32_t> higher;
    for (std::size_t k = 0; k < bands.size(); k += 2) higher.push_back(bands[k]);
    if (higher.back() != bands.back()) higher.push_back(bands.back());
    bands = std::move(higher);
  }

  // One store: each band's paths after the last band's.
  std::vector<SkeletonEdge> loops;
  for (BandPaths& band : walked) {
    const std::int64_t shift = graph.paths.append(band.paths);
    band.paths = PathStore();
    for (auto [list, all] : {std::pair{&band.open, &graph.edges}, std::pair{&band.loops, &loops}})
      for (SkeletonEdge edge : *list) {
        edge.path.offset += shift;
        all->push_back(edge);
      }
  }
  walked.clear();
  // No two paths start at one pixel.
  std::sort(graph.edges.begin(), graph.edges.end(), startsBefore);
  std::sort(loops.begin(), loops.end(), startsBefore);
  graph.edges.insert(graph.edges.end(), loops.begin(), loops.end());
  return graph;
}

}  // namespace rl::centerline
