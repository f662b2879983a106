#pragma once
// The entity writers: world entities (geometry/entities.h, already mapped,
// Y up, counter-clockwise angles) as R12 entities of a DxfFile on one layer.
#include <cstdint>
#include <string>

#include "dxf/dxf_writer.h"
#include "geometry/drawing_sink.h"

namespace rl {

class DxfDrawing final : public DrawingSink {
 public:
  DxfDrawing(DxfFile& file, std::string layer) : file_(file), layer_(std::move(layer)) {}
  // Throws DxfError.
  void add(const Entity& entity) override;
  void addText(const TextEntity& text) override;
  // The layer of the entities added from now on.
  void setLayer(std::string layer) { layer_ = std::move(layer); }
  std::int64_t entities() const { return entities_; }  // TEXT too
  std::int64_t texts() const { return texts_; }

 private:
  DxfFile& file_;
  std::string layer_;
  std::int64_t entities_ = 0;
  std::int64_t texts_ = 0;
};

// An arc's start and end angle in degrees from 0 to 360, counter-clockwise
// from the first to the second, for a start angle and a signed sweep.
struct DegreeSpan {
  double start = 0.0;
  double end = 0.0;
};
DegreeSpan counterClockwiseDegrees(double startAngle, double sweep);

}  // namespace rl
