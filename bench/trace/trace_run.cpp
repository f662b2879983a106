#include "bench/trace/trace_run.h"

#include <bit>
#include <chrono>

#include "bench/trace/curve_samples.h"
#include "trace/centerline_trace.h"

namespace rl::bench {

namespace {

class NeverStop final : public TraceProgress {
 public:
  bool checkpoint(TraceStage, std::int64_t, std::int64_t) override { return true; }
};

}  // namespace

std::vector<Entity> traceInk(const testing::BitSheet& ink, double& seconds) {
  CollectingSink sink;
  NeverStop progress;
  auto rows = testing::sheetRows(ink);
  const auto start = std::chrono::steady_clock::now();
  traceCenterlines(*rows, sink, progress);
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return std::move(sink.entities);
}

std::vector<Entity> perfectEntities(const TestSheet& sheet) {
  std::vector<Entity> entities;
  for (const DrawnPrimitive& d : sheet.drawn) entities.push_back(perfectEntity(d.primitive));
  return entities;
}

std::int64_t pixelsApart(const testing::BitSheet& a, const testing::BitSheet& b) {
  std::int64_t n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (std::int64_t w = 0; w < a.wordsPerRow(); ++w) n += std::popcount(a.row(y)[w] ^ b.row(y)[w]);
  return n;
}

}  // namespace rl::bench
