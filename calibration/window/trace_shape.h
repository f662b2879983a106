#pragma once
// One traced entity as the calibration view draws, picks and names it.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

#include "geometry/correction.h"
#include "geometry/entities.h"
#include "record/reading_options.h"

namespace rl {

// The entity, its outline as a polyline in pixel coordinates (arcs and bulges
// sampled finely enough to lie within a tenth of a pixel; a point a single
// vertex) and the outline's bounds.
struct TracedShape {
  Entity entity;
  std::vector<QPointF> outline;
  QRectF bounds;
};

TracedShape shapeOf(const Entity& entity);

// Distance from the image point p to the shape's outline, in image pixels.
double distanceToShape(const TracedShape& shape, QPointF p);

// The kind and size of a shape for the user: "直線 長さ 12.70 mm",
// "円 半径 3.00 mm", "点"; in world units through correction when given
// (with the drawing unit's name), otherwise in pixels ("画素").
QString describeTracedShape(const TracedShape& shape, const std::optional<Correction>& correction,
                            DrawingUnit unit);

}  // namespace rl
