#include "dxf/dxf_drawing.h"

#include <cmath>
#include <numbers>

namespace rl {
namespace {

double degreesInTurn(double radians) {
  double degrees = std::fmod(radians * 180.0 / std::numbers::pi, 360.0);
  if (degrees < 0.0) degrees += 360.0;
  return degrees;
}

}  // namespace

DegreeSpan counterClockwiseDegrees(double startAngle, double sweep) {
  // A clockwise arc is the same arc run counter-clockwise from its end.
  const double from = sweep >= 0.0 ? startAngle : startAngle + sweep;
  return {degreesInTurn(from), degreesInTurn(from + std::fabs(sweep))};
}

void DxfDrawing::addText(const TextEntity& text) {
  file_.writeDxfText(layer_, text.at.x, text.at.y, text.height, degreesInTurn(text.angle), text.text);
  ++entities_;
  ++texts_;
}

void DxfDrawing::add(const Entity& entity) {
  std::visit(
      [this](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, LineEntity>) {
          file_.WriteDxfLine(layer_, e.start.x, e.start.y, e.end.x, e.end.y);
        } else if constexpr (std::is_same_v<T, ArcEntity>) {
          const DegreeSpan span = counterClockwiseDegrees(e.startAngle, e.sweep);
          file_.writeDxfArc(layer_, e.centre.x, e.centre.y, e.radius, span.start, span.end);
        } else if constexpr (std::is_same_v<T, CircleEntity>) {
          file_.writeDxfCircle(layer_, e.centre.x, e.centre.y, e.radius);
        } else if constexpr (std::is_same_v<T, PolylineEntity>) {
          file_.writeDxfPolylineStart(layer_, e.closed);
          for (const PolylineVertex& v : e.vertices) file_.writeDxfVertex(layer_, v.at.x, v.at.y, v.bulge);
          file_.writeDxfSequenceEnd(layer_);
        } else {
          file_.writeDxfPoint(layer_, e.at.x, e.at.y);
        }
      },
      entity);
  ++entities_;
}

}  // namespace rl
