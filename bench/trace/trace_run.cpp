#include "bench/trace/trace_run.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <variant>

#include "bench/trace/curve_samples.h"
#include "bench/trace/sheet_groups.h"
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
  bool asBulge = false;
  for (const DrawnPrimitive& d : sheet.drawn) {
    const auto* arc = std::get_if<testing::Arc>(&d.primitive.shape);
    if (arc && (asBulge = !asBulge)) {
      const Vec2 a = along(arc->centre, arc->startAngle, arc->radius);
      const Vec2 b = along(arc->centre, arc->startAngle + arc->sweep, arc->radius);
      entities.push_back(PolylineEntity{{{a, std::tan(arc->sweep / 4)}, {b, 0}}, false, d.primitive.width});
    } else {
      entities.push_back(perfectEntity(d.primitive));
    }
  }
  return entities;
}

std::int64_t pixelsApart(const testing::BitSheet& a, const testing::BitSheet& b) {
  std::int64_t n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (std::int64_t w = 0; w < a.wordsPerRow(); ++w) n += std::popcount(a.row(y)[w] ^ b.row(y)[w]);
  return n;
}

}  // namespace rl::bench
