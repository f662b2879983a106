#include "dxf/entity_writers.h"

#include <cmath>
#include <numbers>
#include <string>

#include "dxf/group_codes.h"

namespace rl {
namespace {

bool isBlankOrControl(unsigned char c) { return c <= 0x20 || c == 0x7F; }
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Nothing for cleanLayerName to take away.
bool isClean(std::string_view layer) {
  if (layer.empty()) return true;
  if (isBlankOrControl(static_cast<unsigned char>(layer.front())) ||
      isBlankOrControl(static_cast<unsigned char>(layer.back()))) {
    return false;
  }
  for (const char c : layer) {
    if (isControl(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

double degreesInTurn(double radians) {
  double degrees = std::fmod(radians * 180.0 / std::numbers::pi, 360.0);
  if (degrees < 0.0) degrees += 360.0;
  return degrees;
}

void head(DxfPairWriter& pairs, std::string_view type, const EntityStyle& style) {
  pairs.text(dxf::kStructure, type);
  if (isClean(style.layer)) {
    pairs.text(dxf::kLayerName, style.layer);  // the usual case, without a copy
  } else {
    pairs.text(dxf::kLayerName, cleanLayerName(style.layer));
  }
  if (!style.lineType.empty()) pairs.text(dxf::kLineTypeName, style.lineType);
}

void point(DxfPairWriter& pairs, Vec2 at) {
  pairs.real(dxf::kX, at.x);
  pairs.real(dxf::kY, at.y);
}

void write(DxfPairWriter& pairs, const EntityStyle& style, const LineEntity& line) {
  head(pairs, "LINE", style);
  point(pairs, line.start);
  pairs.real(dxf::kEndX, line.end.x);
  pairs.real(dxf::kEndY, line.end.y);
}

void write(DxfPairWriter& pairs, const EntityStyle& style, const ArcEntity& arc) {
  const DegreeSpan span = counterClockwiseDegrees(arc.startAngle, arc.sweep);
  head(pairs, "ARC", style);
  point(pairs, arc.centre);
  pairs.real(dxf::kRadius, arc.radius);
  pairs.real(dxf::kStartAngle, span.start);
  pairs.real(dxf::kEndAngle, span.end);
}

void write(DxfPairWriter& pairs, const EntityStyle& style, const CircleEntity& circle) {
  head(pairs, "CIRCLE", style);
  point(pairs, circle.centre);
  pairs.real(dxf::kRadius, circle.radius);
}

void write(DxfPairWriter& pairs, const EntityStyle& style, const PointEntity& p) {
  head(pairs, "POINT", style);
  point(pairs, p.at);
}

void write(DxfPairWriter& pairs, const EntityStyle& style, const PolylineEntity& polyline) {
  head(pairs, "POLYLINE", style);
  pairs.integer(dxf::kVerticesFollow, 1);
  point(pairs, {0.0, 0.0});
  // A line type runs on across the vertices (flag 128) rather than starting
  // again at each: a flattened dashed arc has many short stretches.
  pairs.integer(dxf::kFlags, (polyline.closed ? 1 : 0) | (style.lineType.empty() ? 0 : 128));
  for (const PolylineVertex& v : polyline.vertices) {
    head(pairs, "VERTEX", style);
    point(pairs, v.at);
    if (v.bulge != 0.0) pairs.real(dxf::kBulge, v.bulge);
  }
  head(pairs, "SEQEND", style);
}

}  // namespace

std::string cleanLayerName(std::string_view layer) {
  while (!layer.empty() && isBlankOrControl(static_cast<unsigned char>(layer.front()))) {
    layer.remove_prefix(1);
  }
  while (!layer.empty() && isBlankOrControl(static_cast<unsigned char>(layer.back()))) {
    layer.remove_suffix(1);
  }
  std::string clean;
  clean.reserve(layer.size());
  for (const char c : layer) {
    if (!isControl(static_cast<unsigned char>(c))) clean += c;
  }
  return clean;
}

DegreeSpan counterClockwiseDegrees(double startAngle, double sweep) {
  // A clockwise arc is the same arc run counter-clockwise from its end.
  const double from = sweep >= 0.0 ? startAngle : startAngle + sweep;
  return {degreesInTurn(from), degreesInTurn(from + std::fabs(sweep))};
}

void writeEntity(DxfPairWriter& pairs, const EntityStyle& style, const Entity& entity) {
  std::visit([&pairs, &style](const auto& e) { write(pairs, style, e); }, entity);
}

void writeText(DxfPairWriter& pairs, const EntityStyle& style, const TextEntity& text) {
  head(pairs, "TEXT", style);
  point(pairs, text.at);
  pairs.real(dxf::kTextHeight, text.height);
  pairs.text(dxf::kTextValue, dxfTextValue(text.text));
  pairs.real(dxf::kRotation, degreesInTurn(text.angle));
}

}  // namespace rl
