#pragma once
// One traced entity as the calibration view draws, picks and names it.
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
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
  // With layers: the layer the conversion puts it on, its colour (ACI; 0:
  // none, drawn in the overlay's colour) and its line type (empty: continuous).
  QString layer;
  int colour = 0;
  QString lineType;
};

// The colour of a layer's ACI colour over a scan: the CAD program's, darkened
// where it would vanish on white paper; 7 (white on black, black on white)
// and any unknown one are fallback.
QColor layerColour(int aci, const QColor& fallback);

TracedShape shapeOf(const Entity& entity);

// Distance from the image point p to the shape's outline, in image pixels.
double distanceToShape(const TracedShape& shape, QPointF p);

// The kind and size of a shape for the user: "直線 長さ 12.70 mm",
// "円 半径 3.00 mm", "点"; in world units through correction when given
// (with the drawing unit's name), otherwise in pixels ("画素"); then, with
// layers, "　画層 PEN-3PX" and, when not continuous, "　線種 DASHED".
QString describeTracedShape(const TracedShape& shape, const std::optional<Correction>& correction,
                            DrawingUnit unit);

// A string read as text, with the box its glyphs stood in: corners from the
// left end of the baseline along it, then up to the cap height and back.
struct TracedText {
  TextEntity text;
  std::array<QPointF, 4> box;
  QRectF bounds;
};

// length: how far the string runs along its baseline, in pixels.
TracedText textShapeOf(const TextEntity& text, double length);

// Distance from the image point p to the box, 0 inside it, in image pixels.
double distanceToText(const TracedText& text, QPointF p);

// "文字 「縮尺 1:100」 高さ 3.5 mm": the height in world units through
// correction when given (scaled by its local scale at the insertion point),
// otherwise in pixels.
QString describeTracedText(const TracedText& text, const std::optional<Correction>& correction,
                           DrawingUnit unit);

}  // namespace rl
