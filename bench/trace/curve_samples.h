#pragma once
// Curves as dense polylines, the form every measure works on: a drawn
// primitive's centre curve (a filled area's outline) or a traced entity.
#include <optional>
#include <vector>

#include "geometry/entities.h"
#include "tests/support/drawing_sheet.h"

namespace rl::bench {

inline constexpr double kSampleStep = 0.5;  // px between samples

// One polyline a part: a chain's or an outline's pieces one by one, a curve
// whole, a point as one sample. Consecutive samples at most kSampleStep apart,
// the ends included.
using Polylines = std::vector<std::vector<Vec2>>;
Polylines sampleShape(const testing::Shape& shape);
Polylines sampleEntity(const Entity& entity);

// The arc of a polyline's piece from a to b: signed sweep 4 atan(bulge),
// turning from +x towards +y when positive, its centre on that side of ab.
// None for a straight piece (bulge 0) or one of no length.
std::optional<ArcEntity> bulgeArc(Vec2 a, Vec2 b, double bulge);

// The primitive's centre curve as one entity: what a perfect tracer gives.
Entity perfectEntity(const testing::Primitive& primitive);

// The shape with every point p moved to scale · p + offset, radii scaled.
testing::Shape movedShape(testing::Shape shape, double scale, Vec2 offset);

}  // namespace rl::bench
