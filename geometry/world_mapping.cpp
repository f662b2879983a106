#include "geometry/world_mapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/flatten.h"

namespace rl {
namespace {

// Flattening works to a quarter of the stroke's tolerance, so that the map's
// own bending between two points stays well inside the rest.
constexpr double kFlatteningShare = 0.25;

// strokeTolerance is at least 1, so this is at least 0.25 pixel; a width of 8 gives 2 · 0.25 =
// 0.5.
double pixelTolerance(double width) { return strokeTolerance(width) * kFlatteningShare; }

}  // namespace

double WorldMapping::scaleAt(Vec2 pixel) const {
  // The determinant is the local area factor, so its root is a mean length factor. The absolute
  // value is needed because a mirroring map, such as the row flip, has a negative determinant.
  return std::sqrt(std::fabs(correction_.jacobian(pixel).determinant()));
}

void WorldMapping::add(const Entity& entity) {
  std::visit(
      [this](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, LineEntity>) {
          addLine(e);
        } else if constexpr (std::is_same_v<T, ArcEntity>) {
          addArc(e);
        } else if constexpr (std::is_same_v<T, CircleEntity>) {
          addCircle(e);
        } else if constexpr (std::is_same_v<T, PolylineEntity>) {
          addPolyline(e);
        } else {
          // Points end up here as the remaining alternative; an entity type added to the variant
          // needs its own branch above.
          world_.add(PointEntity{correction_.map(e.at), e.width * scaleAt(e.at)});
        }
      },
      entity);
}

void WorldMapping::addText(const TextEntity& text) {
  const Jacobian j = correction_.jacobian(text.at);
  const double dx = std::cos(text.angle), dy = std::sin(text.angle);
  world_.addText(TextEntity{correction_.map(text.at), text.height * scaleAt(text.at),
                            std::atan2(j.yx * dx + j.yy * dy, j.xx * dx + j.xy * dy), text.text});
}

void WorldMapping::addLine(const LineEntity& line) {
  const double width = line.width * scaleAt(line.start);
  if (correction_.keepsStraight(line.start, line.end)) {
    world_.add(LineEntity{correction_.map(line.start), correction_.map(line.end), width});
    return;
  }
  std::vector<Vec2> points;
  appendSegment(line.start, line.end, bentPieces(line.start, line.end, line.width), points);
  // appendSegment stops short of the end point, so it is added here.
  points.push_back(line.end);
  addMappedPoints(points, false, line.width);
}

int WorldMapping::bentPieces(Vec2 a, Vec2 b, double width) const {
  // The bilinear map bends a slanted segment into a parabola whose second
  // difference is (C, G)·dx·dy; enough pieces keep each chord within tolerance.
  const Jacobian j0 = correction_.jacobian({0.0, 0.0});
  const Jacobian j1 = correction_.jacobian({1.0, 0.0});
  const double bend = std::hypot(j1.xy - j0.xy, j1.yy - j0.yy) * std::fabs((b.x - a.x) * (b.y - a.y));
  // The bend is in world units, so the pixel tolerance is scaled to match. The tiny floor keeps
  // the division below finite in effect where the map collapses and the scale is 0.
  const double tolerance = pixelTolerance(width) * std::max(scaleAt(a), 1e-300);
  // Cut into n pieces, a parabola with this bend strays bend / (4n²) from each chord. For C =
  // 0.001, G = 0, dx = dy = 100, width 4 and scale 1, the bend is 10 and the tolerance 0.25, so
  // √10 ≈ 3.16 rounds up to 4 pieces.
  return static_cast<int>(std::clamp(std::ceil(std::sqrt(bend / (4.0 * tolerance))), 1.0, 65536.0));
}

void WorldMapping::addArc(const ArcEntity& arc) {
  if (correction_.isSimilarity()) {
    const Jacobian j = correction_.jacobian(arc.centre);
    const double scale = std::sqrt(std::fabs(j.determinant()));
    const Vec2 centre = correction_.map(arc.centre);
    // The world start angle is measured from the mapped start point, which accounts for rotation
    // and mirroring alike. Under the row flip a start angle of π/2 becomes −π/2.
    const Vec2 start = correction_.map({arc.centre.x + arc.radius * std::cos(arc.startAngle),
                                        arc.centre.y + arc.radius * std::sin(arc.startAngle)});
    // A mirror reverses the direction of travel, so the sweep changes sign while its size stays.
    const double turn = j.determinant() < 0 ? -1.0 : 1.0;
    world_.add(ArcEntity{centre, arc.radius * scale, std::atan2(start.y - centre.y, start.x - centre.x),
                         arc.sweep * turn, arc.width * scale});
    return;
  }
  addMappedPoints(arcPoints(arc.centre, arc.radius, arc.startAngle, arc.sweep, pixelTolerance(arc.width)),
                  false, arc.width);
}

void WorldMapping::addCircle(const CircleEntity& circle) {
  if (correction_.isSimilarity()) {
    const double scale = scaleAt(circle.centre);
    world_.add(CircleEntity{correction_.map(circle.centre), circle.radius * scale, circle.width * scale});
    return;
  }
  std::vector<Vec2> points =
      arcPoints(circle.centre, circle.radius, 0.0, 2.0 * std::numbers::pi, pixelTolerance(circle.width));
  points.pop_back();  // the first point again
  addMappedPoints(points, true, circle.width);
}

void WorldMapping::addPolyline(const PolylineEntity& polyline) {
  const auto& v = polyline.vertices;
  // Both v.front() and the v.size() - 1 below need at least one vertex.
  if (v.empty()) return;
  if (correction_.isSimilarity()) {
    // A similarity keeps the angle of every stretch, so bulges keep their size and only change
    // sign under a mirror.
    const double turn = correction_.jacobian(v.front().at).determinant() < 0 ? -1.0 : 1.0;
    PolylineEntity world{{}, polyline.closed, polyline.width * scaleAt(v.front().at)};
    world.vertices.reserve(v.size());
    for (const PolylineVertex& vertex : v)
      world.vertices.push_back({correction_.map(vertex.at), vertex.bulge * turn});
    world_.add(world);
    return;
  }
  // Straight stretches stay straight under an affine map: only bulges and
  // the bilinear map's bending need more points.
  const double tolerance = pixelTolerance(polyline.width);
  std::vector<Vec2> points;
  // A closed outline has one more stretch, from the last vertex back to the first: with 4
  // vertices, i = 3 pairs vertex 3 with vertex 0 through the modulo.
  const std::size_t stretches = polyline.closed ? v.size() : v.size() - 1;
  for (std::size_t i = 0; i < stretches; ++i) {
    const Vec2 a = v[i].at, b = v[(i + 1) % v.size()].at;
    // The bulge is tested first because keepsStraight only speaks of straight segments. Each
    // branch appends its start but not its end, which the next stretch supplies.
    if (v[i].bulge != 0.0) {
      appendBulgeArc(a, b, v[i].bulge, tolerance, points);
    } else if (correction_.keepsStraight(a, b)) {
      points.push_back(a);
    } else {
      appendSegment(a, b, bentPieces(a, b, polyline.width), points);
    }
  }
  // An open polyline has no following stretch to supply its last vertex; a closed one returns to
  // its first.
  if (!polyline.closed) points.push_back(v.back().at);
  addMappedPoints(points, polyline.closed, polyline.width);
}

void WorldMapping::addMappedPoints(const std::vector<Vec2>& pixels, bool closed, double width) {
  if (pixels.empty()) return;
  // One width serves the whole polyline, scaled by the map at the first point even where the scale
  // varies along it.
  PolylineEntity world{{}, closed, width * scaleAt(pixels.front())};
  world.vertices.reserve(pixels.size());
  for (const Vec2& p : pixels) world.vertices.push_back({correction_.map(p), 0.0});
  world_.add(world);
}

}  // namespace rl
