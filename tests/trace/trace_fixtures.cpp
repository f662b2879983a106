#include "tests/trace/trace_fixtures.h"

#include <sstream>

#include "tests/ink/memory_rows.h"
#include "trace/thinning.h"
#include "trace/trace_gate.h"
#include "trace/work_pool.h"

namespace rl::testing {

bool PassingProgress::checkpoint(TraceStage stage, std::int64_t done, std::int64_t) {
  // The row numbers themselves are kept, not just a count, so a test can check their spacing: a
  // sheet of 120 rows leaves 0, 50, 100.
  if (stage == TraceStage::Reading) readingRows.push_back(done);
  if (stage == TraceStage::Tracing) ++tracing;
  if (stage == TraceStage::Writing) ++writing;
  return true;
}

std::vector<Entity> traceDrawing(int width, int height, const std::vector<Primitive>& primitives,
                                 const TraceParameters& parameters) {
  const BitSheet sheet = renderSheet(width, height, primitives);
  const auto rows = sheetRows(sheet);
  CollectingSink sink;
  PassingProgress progress;
  traceCenterlines(*rows, sink, progress, parameters);
  return sink.entities;
}

std::vector<Entity> tracePicture(const std::vector<std::string>& picture) {
  PictureRows rows(picture);
  CollectingSink sink;
  PassingProgress progress;
  traceCenterlines(rows, sink, progress);
  return sink.entities;
}

centerline::BitRaster rasterOfPicture(const std::vector<std::string>& picture) {
  centerline::BitRaster raster(static_cast<std::int32_t>(picture[0].size()),
                               static_cast<std::int32_t>(picture.size()));
  for (std::size_t y = 0; y < picture.size(); ++y)
    for (std::size_t x = 0; x < picture[y].size(); ++x)
      if (picture[y][x] == '#') raster.set(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  return raster;
}

centerline::BitRaster rasterOfDrawing(int width, int height, const std::vector<Primitive>& primitives) {
  const BitSheet sheet = renderSheet(width, height, primitives);
  centerline::BitRaster raster(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (sheet.get(x, y)) raster.set(x, y);
  return raster;
}

ResolvedSkeleton resolveSkeleton(const centerline::BitRaster& ink) {
  PassingProgress progress;
  centerline::TraceGate gate(progress);
  centerline::BitRaster skeleton = ink;
  centerline::WorkPool pool(1);
  centerline::thin(skeleton, gate, pool, TraceParameters::Work{}.thinning);
  ResolvedSkeleton r;
  r.graph = centerline::extractGraph(skeleton, gate, pool, TraceParameters::Work{}.graph, 0);
  r.resolved = centerline::resolveJunctions(r.graph, ink, gate, TraceParameters{});
  return r;
}

namespace {

std::ostream& operator<<(std::ostream& out, Vec2 p) { return out << '(' << p.x << ", " << p.y << ')'; }

}  // namespace

std::string describe(const Entity& entity) {
  std::ostringstream out;
  if (const auto* line = std::get_if<LineEntity>(&entity))
    out << "LINE " << line->start << ' ' << line->end << " w " << line->width;
  if (const auto* arc = std::get_if<ArcEntity>(&entity))
    out << "ARC " << arc->centre << " r " << arc->radius << " from " << arc->startAngle << " by "
        << arc->sweep << " w " << arc->width;
  if (const auto* circle = std::get_if<CircleEntity>(&entity))
    out << "CIRCLE " << circle->centre << " r " << circle->radius << " w " << circle->width;
  if (const auto* polyline = std::get_if<PolylineEntity>(&entity)) {
    out << "POLYLINE" << (polyline->closed ? " closed" : "") << " w " << polyline->width << ':';
    for (const PolylineVertex& v : polyline->vertices) {
      out << ' ' << v.at;
      if (v.bulge != 0.0) out << " bulge " << v.bulge;
    }
  }
  if (const auto* point = std::get_if<PointEntity>(&entity))
    out << "POINT " << point->at << " w " << point->width;
  return out.str();
}

// Ends each entity with a newline; no entities give an empty string.
std::string describe(const std::vector<Entity>& entities) {
  std::string text;
  for (const Entity& e : entities) text += describe(e) + '\n';
  return text;
}

}  // namespace rl::testing
