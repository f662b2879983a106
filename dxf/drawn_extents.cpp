#include "dxf/drawn_extents.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rl {

void DrawnExtents::include(Vec2 p) {
  if (!extents_) {
    extents_ = DxfExtents{p.x, p.y, p.x, p.y};
    return;
  }
  extents_->minX = std::min(extents_->minX, p.x);
  extents_->minY = std::min(extents_->minY, p.y);
  extents_->maxX = std::max(extents_->maxX, p.x);
  extents_->maxY = std::max(extents_->maxY, p.y);
}

void DrawnExtents::includeArc(Vec2 centre, double radius, double startAngle, double sweep) {
  const auto at = [&](double t) {
    return Vec2{centre.x + radius * std::cos(t), centre.y + radius * std::sin(t)};
  };
  include(at(startAngle));
  include(at(startAngle + sweep));
  // Each axis direction the arc passes through is an extreme point.
  const double from = std::min(startAngle, startAngle + sweep), to = std::max(startAngle, startAngle + sweep);
  const double quarter = 0.5 * std::numbers::pi;
  for (double t = std::ceil(from / quarter) * quarter; t <= to; t += quarter) include(at(t));
}

void DrawnExtents::add(const Entity& entity) {
  std::visit(
      [this](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, LineEntity>) {
          include(e.start);
          include(e.end);
        } else if constexpr (std::is_same_v<T, ArcEntity>) {
          includeArc(e.centre, e.radius, e.startAngle, e.sweep);
        } else if constexpr (std::is_same_v<T, CircleEntity>) {
          include({e.centre.x - e.radius, e.centre.y - e.radius});
          include({e.centre.x + e.radius, e.centre.y + e.radius});
        } else if constexpr (std::is_same_v<T, PolylineEntity>) {
          const std::size_t n = e.vertices.size();
          for (std::size_t i = 0; i < n; ++i) {
            const PolylineVertex& v = e.vertices[i];
            include(v.at);
            if (v.bulge == 0.0 || (!e.closed && i + 1 == n)) continue;
            // The stretch's arc: sweep 4·atan(bulge), its centre on the chord's normal.
            const Vec2 b = e.vertices[(i + 1) % n].at;
            const double sweep = 4.0 * std::atan(v.bulge);
            const double chord = std::hypot(b.x - v.at.x, b.y - v.at.y);
            const double radius = chord / (2.0 * std::fabs(std::sin(0.5 * sweep)));
            const Vec2 middle{0.5 * (v.at.x + b.x), 0.5 * (v.at.y + b.y)};
            const double toCentre = radius * std::cos(0.5 * sweep) * (sweep > 0 ? 1.0 : -1.0);
            const Vec2 normal{-(b.y - v.at.y) / chord, (b.x - v.at.x) / chord};
            const Vec2 centre{middle.x + toCentre * normal.x, middle.y + toCentre * normal.y};
            includeArc(centre, radius, std::atan2(v.at.y - centre.y, v.at.x - centre.x), sweep);
          }
        } else {
          include(e.at);
        }
      },
      entity);
}

void DrawnExtents::addText(const TextEntity& text) {
  include(text.at);
  include({text.at.x - text.height * std::sin(text.angle), text.at.y + text.height * std::cos(text.angle)});
}

}  // namespace rl
