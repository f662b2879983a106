#pragma once
// What a conversion draws, before any correction: entities in pixel
// coordinates, x the column and y the row from the top, pixel (c, r) being
// the point (c, r). Angles are in radians, measured from +x towards +y (so,
// with y pointing down, clockwise as seen on the screen); a positive sweep
// or bulge turns the same way. The drawing sink maps them into world units.
#include <string>
#include <variant>
#include <vector>

namespace rl {

struct Vec2 {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

// Every entity carries the width of the stroke it stands for, in pixels
// (0: not known, as for the runs).
struct LineEntity {
  Vec2 start;
  Vec2 end;
  double width = 0.0;
  friend bool operator==(const LineEntity&, const LineEntity&) = default;
};

// The points centre + radius · (cos t, sin t) for t from startAngle to
// startAngle + sweep (sweep in (−2π, 2π), not 0).
struct ArcEntity {
  Vec2 centre;
  double radius = 0.0;
  double startAngle = 0.0;
  double sweep = 0.0;
  double width = 0.0;
  friend bool operator==(const ArcEntity&, const ArcEntity&) = default;
};

struct CircleEntity {
  Vec2 centre;
  double radius = 0.0;
  double width = 0.0;
  friend bool operator==(const CircleEntity&, const CircleEntity&) = default;
};

// bulge = tan(θ / 4) of the stretch from this vertex to the next (to the
// first when closed), θ its signed sweep; 0 for a straight stretch.
struct PolylineVertex {
  Vec2 at;
  double bulge = 0.0;
  friend bool operator==(const PolylineVertex&, const PolylineVertex&) = default;
};

struct PolylineEntity {
  std::vector<PolylineVertex> vertices;  // at least 2
  bool closed = false;
  double width = 0.0;
  friend bool operator==(const PolylineEntity&, const PolylineEntity&) = default;
};

struct PointEntity {
  Vec2 at;
  double width = 0.0;
  friend bool operator==(const PointEntity&, const PointEntity&) = default;
};

using Entity = std::variant<LineEntity, ArcEntity, CircleEntity, PolylineEntity, PointEntity>;

// A string of text read from the sheet: the left end of its baseline, its
// cap height and the baseline's direction (as angles above), in UTF-8. It
// travels apart from Entity (DrawingSink::addText): the tracer's shapes never
// hold text.
struct TextEntity {
  Vec2 at;
  double height = 0.0;
  double angle = 0.0;
  std::string text;
  friend bool operator==(const TextEntity&, const TextEntity&) = default;
};

}  // namespace rl
