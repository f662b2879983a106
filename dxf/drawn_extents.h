#pragma once
// The box of what a drawing draws, for the header's $EXTMIN and $EXTMAX: a
// sink that takes world entities (as DxfDrawing does) and measures them
// exactly, arcs and bulges by their extreme points, TEXT by its insertion
// point and its height above it (its width is the reader's font's).
#include <optional>

#include "dxf/dxf_writer.h"
#include "geometry/drawing_sink.h"

namespace rl {

class DrawnExtents final : public DrawingSink {
 public:
  void add(const Entity& entity) override;
  void addText(const TextEntity& text) override;
  // Unset while nothing was drawn.
  const std::optional<DxfExtents>& extents() const { return extents_; }

 private:
  void include(Vec2 p);
  void includeArc(Vec2 centre, double radius, double startAngle, double sweep);
  std::optional<DxfExtents> extents_;
};

}  // namespace rl
