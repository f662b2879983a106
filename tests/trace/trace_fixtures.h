#pragma once
// Traces of small exact drawings, and what the checks of their entities need.
#include <string>
#include <vector>

#include "geometry/entities.h"
#include "tests/support/drawing_sheet.h"
#include "trace/bit_raster.h"
#include "trace/centerline_trace.h"
#include "trace/junctions.h"
#include "trace/skeleton_graph.h"

namespace rl::testing {

// Lets every checkpoint pass and counts them by stage.
class PassingProgress : public TraceProgress {
 public:
  bool checkpoint(TraceStage stage, std::int64_t done, std::int64_t total) override;
  std::vector<std::int64_t> readingRows;
  int tracing = 0;
  int writing = 0;
};

std::vector<Entity> traceDrawing(int width, int height, const std::vector<Primitive>& primitives,
                                 const TraceParameters& parameters = TraceParameters{});
std::vector<Entity> tracePicture(const std::vector<std::string>& picture);

// The ink of a picture ('#' ink) or of a drawing, for a stage on its own.
centerline::BitRaster rasterOfPicture(const std::vector<std::string>& picture);
centerline::BitRaster rasterOfDrawing(int width, int height, const std::vector<Primitive>& primitives);

// The ink thinned into its graph and the graph's junctions resolved, on one
// thread with the default parameters: the stages before the fits.
struct ResolvedSkeleton {
  centerline::SkeletonGraph graph;
  centerline::ResolvedGraph resolved;
};
ResolvedSkeleton resolveSkeleton(const centerline::BitRaster& ink);

// The entities of one kind, in order.
template <typename T>
std::vector<T> only(const std::vector<Entity>& entities) {
  std::vector<T> found;
  for (const Entity& e : entities)
    if (const auto* t = std::get_if<T>(&e)) found.push_back(*t);
  return found;
}

std::string describe(const Entity& entity);
std::string describe(const std::vector<Entity>& entities);

}  // namespace rl::testing
