// The correction and the world mapping: what each kind of map keeps exact,
// and how far what it bends may stray.
#include "geometry/world_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/correction.h"
#include "geometry/flatten.h"

namespace rl {
namespace {

constexpr double kPi = std::numbers::pi;

// The flip and the bilinear form give the values the runs have always had.
TEST(Correction, EvaluatesInTheFixedOrder) {
  const Correction flip = Correction::flipRows(300);
  EXPECT_EQ(flip.map({80, 100}), (Vec2{80, 199}));
  const Correction c = Correction::bilinear({0.5, 0, 0, 100, 0, -0.5, 0, 2000});
  EXPECT_EQ(c.map({80, 100}), (Vec2{140, 1950}));
  // ((A x + B y) + (C x) y) + D in extended precision, then rounded once.
  const double a = 0.1, b = 0.2, cc = 1e-9, d = 1e6, x = 3.3, y = 7.7;
  const long double exact = ((static_cast<long double>(a) * x + static_cast<long double>(b) * y) +
                             (static_cast<long double>(cc) * x) * y) +
                            d;
  EXPECT_EQ(bilinearValue(a, b, cc, d, x, y), static_cast<double>(exact));
}

// Every kind of transform reaches its map through Correction::of: none is
// the sheet's row flip, the projective kind its map, the others the bilinear
// form of their values.
TEST(Correction, OfEachTransformKind) {
  const Coefficients bent{2.0, 0.5, 0.25, 10.0, -1.0, 3.0, 0.125, -4.0};
  const Vec2 p{3, 1};
  const Vec2 bilinear = Correction::bilinear(bent).map(p);
  const Vec2 projective = Correction::projective(bent).map(p);
  ASSERT_NE(bilinear, projective);
  const std::pair<TransformKind, Vec2> cases[] = {
      {TransformKind::None, Vec2{3, 298}},
      {TransformKind::Bilinear, bilinear},
      {TransformKind::Similarity, bilinear},
      {TransformKind::Affine, bilinear},
      {TransformKind::BilinearLeastSquares, bilinear},
      {TransformKind::Projective, projective},
  };
  for (const auto& [kind, want] : cases) {
    const Correction c = Correction::of({kind, bent}, 300);
    EXPECT_EQ(c.map(p), want) << transformLabel(kind);
    EXPECT_EQ(c.isRowFlip(), kind == TransformKind::None) << transformLabel(kind);
  }
  // Only a projective map can be undefined on a sheet: its pole x = 1000 crosses one 2000 wide.
  const Transform pole{TransformKind::Projective, {1, 0, 0, 0, 1, 0, -0.001, 0}};
  EXPECT_FALSE(Correction::of(pole).mapsSheet(2000, 10));
  EXPECT_TRUE(Correction::of(pole).mapsSheet(900, 10));
  EXPECT_TRUE(Correction::of({TransformKind::Bilinear, pole.values}).mapsSheet(2000, 10));
}

TEST(Correction, KnowsWhatItKeeps) {
  struct Case {
    const char* name;
    Correction correction;
    bool affine, similarity;
  };
  const Case cases[] = {
      {"flip", Correction::flipRows(10), true, true},
      {"millimetres", Correction::bilinear({0.0635, 0, 0, 0, 0, -0.0635, 0, 19}), true, true},
      {"rotation", Correction::bilinear({0.6, -0.8, 0, 5, 0.8, 0.6, 0, 7}), true, true},
      {"mirrored rotation", Correction::bilinear({0.6, 0.8, 0, 5, 0.8, -0.6, 0, 7}), true, true},
      {"unequal axes", Correction::bilinear({0.0635, 0, 0, 0, 0, -0.0847, 0, 19}), true, false},
      {"shear", Correction::bilinear({1, 0.3, 0, 0, 0, 1, 0, 0}), true, false},
      {"bilinear", Correction::bilinear({1, 0, 1e-4, 0, 0, 1, 0, 0}), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.correction.isAffine(), c.affine) << c.name;
    EXPECT_EQ(c.correction.isSimilarity(), c.similarity) << c.name;
  }
}

double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The largest distance from a polyline's vertices and chord middles to a
// curve given by its distance function.
template <typename Distance>
double worstStray(const PolylineEntity& p, Distance curve) {
  double worst = 0;
  const std::size_t n = p.vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    worst = std::max(worst, curve(p.vertices[i].at));
    if (i + 1 < n || p.closed) {
      const Vec2 a = p.vertices[i].at, b = p.vertices[(i + 1) % n].at;
      worst = std::max(worst, curve(Vec2{(a.x + b.x) / 2, (a.y + b.y) / 2}));
    }
  }
  return worst;
}

// A similarity keeps arcs and circles; a mirror reverses the arc's turn so
// that it is still the same set of points.
TEST(WorldMapping, SimilarityKeepsArcsAndCircles) {
  // Millimetres at 400 dpi on a sheet 1000 rows high: scale 0.0635, mirrored.
  const Correction mm = Correction::bilinear({0.0635, 0, 0, 0, 0, -0.0635, 0, 999 * 0.0635});
  CollectingSink world;
  WorldMapping mapping(mm, world);
  mapping.add(CircleEntity{{100, 200}, 50, 3});
  mapping.add(ArcEntity{{100, 200}, 50, 0, kPi / 2, 3});  // from (150, 200) down to (100, 250)
  ASSERT_EQ(world.entities.size(), 2u);
  const auto& circle = std::get<CircleEntity>(world.entities[0]);
  EXPECT_NEAR(circle.centre.x, 6.35, 1e-12);
  EXPECT_NEAR(circle.centre.y, (999 - 200) * 0.0635, 1e-12);
  EXPECT_NEAR(circle.radius, 50 * 0.0635, 1e-12);
  EXPECT_NEAR(circle.width, 3 * 0.0635, 1e-12);
  const auto& arc = std::get<ArcEntity>(world.entities[1]);
  EXPECT_NEAR(arc.startAngle, 0, 1e-12);
  EXPECT_NEAR(arc.sweep, -kPi / 2, 1e-12);  // clockwise with Y up, as on the sheet
  const Vec2 end{arc.centre.x + arc.radius * std::cos(arc.startAngle + arc.sweep),
                 arc.centre.y + arc.radius * std::sin(arc.startAngle + arc.sweep)};
  EXPECT_NEAR(distance(end, mm.map({100, 250})), 0, 1e-9);

  // A rotation without a mirror keeps the turn.
  CollectingSink turned;
  WorldMapping rotation(Correction::bilinear({0, -2, 0, 0, 2, 0, 0, 0}), turned);
  rotation.add(ArcEntity{{0, 0}, 1, 0, 1, 0});
  const auto& a = std::get<ArcEntity>(turned.entities[0]);
  EXPECT_NEAR(a.radius, 2, 1e-12);
  EXPECT_NEAR(a.startAngle, kPi / 2, 1e-12);
  EXPECT_NEAR(a.sweep, 1, 1e-12);
}

// Under an affine map that is no similarity, lines stay LINEs and circles
// become closed polylines on the mapped ellipse.
TEST(WorldMapping, AffineMapBendsCirclesIntoPolylines) {
  const Correction stretch = Correction::bilinear({2, 0, 0, 0, 0, 1, 0, 0});
  CollectingSink world;
  WorldMapping mapping(stretch, world);
  mapping.add(LineEntity{{1, 2}, {30, 40}, 1});
  mapping.add(CircleEntity{{0, 0}, 100, 4});
  ASSERT_EQ(world.entities.size(), 2u);
  EXPECT_EQ(std::get<LineEntity>(world.entities[0]).end, (Vec2{60, 40}));
  const auto& ellipse = std::get<PolylineEntity>(world.entities[1]);
  EXPECT_TRUE(ellipse.closed);
  // Every point on (x / 200)² + (y / 100)² = 1, within the tolerance of a
  // 4-pixel stroke (1 pixel) at the larger scale.
  const double stray = worstStray(ellipse, [](Vec2 p) {
    const double t = std::atan2(p.y / 100, p.x / 200);
    return distance(p, Vec2{200 * std::cos(t), 100 * std::sin(t)});
  });
  EXPECT_LT(stray, 2.0 * strokeTolerance(4));
}

// The bilinear map keeps rows and columns straight (so the runs stay LINEs)
// and bends a slanted line within tolerance.
TEST(WorldMapping, BilinearMapKeepsRowsAndBendsSlants) {
  const Coefficients k{1, 0, 0.002, 0, 0, 1, 0.001, 0};
  const Correction bilinear = Correction::bilinear(k);
  CollectingSink world;
  WorldMapping mapping(bilinear, world);
  mapping.add(LineEntity{{0, 50}, {400, 50}, 0});
  mapping.add(LineEntity{{7, 0}, {7, 300}, 0});
  mapping.add(LineEntity{{0, 0}, {400, 300}, 2});
  ASSERT_EQ(world.entities.size(), 3u);
  EXPECT_EQ(std::get<LineEntity>(world.entities[0]).end, bilinear.map({400, 50}));
  EXPECT_EQ(std::get<LineEntity>(world.entities[1]).start, bilinear.map({7, 0}));
  const auto& bent = std::get<PolylineEntity>(world.entities[2]);
  EXPECT_EQ(bent.vertices.front().at, bilinear.map({0, 0}));
  EXPECT_EQ(bent.vertices.back().at, bilinear.map({400, 300}));
  // The true image of the slant, sampled finely, against the polyline.
  double worst = 0;
  for (int i = 0; i <= 1000; ++i) {
    const Vec2 p = bilinear.map({0.4 * i, 0.3 * i});
    double nearest = 1e9;
    for (std::size_t v = 0; v + 1 < bent.vertices.size(); ++v) {
      const Vec2 a = bent.vertices[v].at, b = bent.vertices[v + 1].at;
      const double t = std::clamp(((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) /
                                      ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y)),
                                  0.0, 1.0);
      nearest = std::min(nearest, distance(p, {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}));
    }
    worst = std::max(worst, nearest);
  }
  const double scale = std::sqrt(std::fabs(bilinear.jacobian({400, 300}).determinant()));
  EXPECT_LT(worst, strokeTolerance(2) * scale);
}

// Polylines keep their bulges under a similarity (with the turn reversed by
// a mirror); elsewhere their arcs are flattened.
TEST(WorldMapping, PolylineBulges) {
  const PolylineEntity half{{{{0, 0}, 1.0}, {{20, 0}, 0.0}}, false, 1};  // a half circle of radius 10
  CollectingSink mirrored;
  WorldMapping flip(Correction::flipRows(100), mirrored);
  flip.add(half);
  const auto& m = std::get<PolylineEntity>(mirrored.entities[0]);
  ASSERT_EQ(m.vertices.size(), 2u);
  EXPECT_EQ(m.vertices[0].bulge, -1.0);
  EXPECT_EQ(m.vertices[1].at, (Vec2{20, 99}));

  CollectingSink sheared;
  WorldMapping shear(Correction::bilinear({1, 0, 0, 0, 0, 2, 0, 0}), sheared);
  shear.add(half);
  const auto& s = std::get<PolylineEntity>(sheared.entities[0]);
  EXPECT_GT(s.vertices.size(), 4u);
  for (const PolylineVertex& v : s.vertices) {
    EXPECT_EQ(v.bulge, 0.0);
    // On the half ellipse (x − 10)² / 100 + (y / 20)² = 1 above the chord
    // (a positive bulge turns from +x towards +y, through (10, −10)).
    EXPECT_NEAR(std::hypot((v.at.x - 10) / 10, v.at.y / 20), 1.0, 0.05);
    EXPECT_LE(v.at.y, 1e-9);
  }
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// A sheet photographed at an angle.
const ProjectiveParameters kTilted{0.11, 0.013, 12.5, -0.009, -0.102, 310.0, 3.1e-5, -4.4e-5};

// The pixel of a world point: the projective map's inverse, solved directly.
Vec2 unproject(const ProjectiveParameters& p, Vec2 w) {
  const double a = p[0] - p[6] * w.x, b = p[1] - p[7] * w.x, c = w.x - p[2];
  const double d = p[3] - p[6] * w.y, e = p[4] - p[7] * w.y, f = w.y - p[5];
  const double det = a * e - b * d;
  return {(c * e - b * f) / det, (a * f - c * d) / det};
}

TEST(Correction, ProjectiveMapAndItsDerivatives) {
  const Correction c = Correction::projective(kTilted);
  EXPECT_FALSE(c.isAffine());
  EXPECT_FALSE(c.isSimilarity());
  EXPECT_TRUE(c.keepsStraight({0, 0}, {300, 200}));
  const Vec2 p{250, 170};
  const double w = kTilted[6] * p.x + kTilted[7] * p.y + 1;
  const Vec2 m = c.map(p);
  EXPECT_NEAR(m.x, (kTilted[0] * p.x + kTilted[1] * p.y + kTilted[2]) / w, 1e-12);
  EXPECT_NEAR(m.y, (kTilted[3] * p.x + kTilted[4] * p.y + kTilted[5]) / w, 1e-12);
  const Jacobian j = c.jacobian(p);
  const double h = 1e-3;
  const Vec2 dx1 = c.map({p.x + h, p.y}), dx0 = c.map({p.x - h, p.y});
  const Vec2 dy1 = c.map({p.x, p.y + h}), dy0 = c.map({p.x, p.y - h});
  EXPECT_NEAR(j.xx, (dx1.x - dx0.x) / (2 * h), 1e-9);
  EXPECT_NEAR(j.yx, (dx1.y - dx0.y) / (2 * h), 1e-9);
  EXPECT_NEAR(j.xy, (dy1.x - dy0.x) / (2 * h), 1e-9);
  EXPECT_NEAR(j.yy, (dy1.y - dy0.y) / (2 * h), 1e-9);
  // The transform of each kind: the bilinear form but for the projective one.
  EXPECT_EQ(Correction::of({TransformKind::Affine, {2, 0, 0, 1, 0, 3, 0, 4}}).map({1, 1}), (Vec2{3, 7}));
  EXPECT_EQ(Correction::of({TransformKind::Projective, kTilted}).map(p), m);
}

// A projective map keeps every segment straight, so slanted lines stay LINEs;
// circles become closed polylines whose vertices lie on the circle's image
// and whose chords stay within the stroke's tolerance of it.
TEST(WorldMapping, ProjectiveMapKeepsLinesAndBendsCircles) {
  const Correction tilted = Correction::projective(kTilted);
  CollectingSink world;
  WorldMapping mapping(tilted, world);
  mapping.add(LineEntity{{3, 4}, {900, 650}, 2});
  mapping.add(CircleEntity{{400, 300}, 120, 4});
  mapping.add(ArcEntity{{400, 300}, 50, 0.0, kPi / 2, 1});
  ASSERT_EQ(world.entities.size(), 3u);
  const auto& line = std::get<LineEntity>(world.entities[0]);
  EXPECT_EQ(line.start, tilted.map({3, 4}));
  EXPECT_EQ(line.end, tilted.map({900, 650}));
  const auto& circle = std::get<PolylineEntity>(world.entities[1]);
  EXPECT_TRUE(circle.closed);
  EXPECT_GT(circle.vertices.size(), 16u);
  const double stray = worstStray(circle, [](Vec2 w) {
    const Vec2 p = unproject(kTilted, w);
    return std::fabs(std::hypot(p.x - 400, p.y - 300) - 120);
  });
  EXPECT_LT(stray, strokeTolerance(4));
  EXPECT_FALSE(std::get<PolylineEntity>(world.entities[2]).closed);
}

// The denominator p7·x + p8·y + 1 over the pixels [−½, w − ½] × [−½, h − ½]
// (1 at the origin, so never negative over the whole sheet).
TEST(PoleOffSheet, TheDenominatorKeepsOneSignOverTheSheet) {
  const struct {
    const char* name;
    double p7, p8;
    bool off;
  } cases[] = {
      {"affine", 0, 0, true},
      {"pole at column 1000", -0.001, 0, false},
      {"pole at row 500", 0, -0.002, false},
      {"pole half a pixel past the last column", -1.0 / 1999.5, 0, false},
      {"pole just past the last pixel", -1.0 / 1999.6, 0, true},
      {"pole just before the first pixel", 1.0 / 0.6, 0, true},
      {"pole through the first pixel", 1.0 / 0.4, 0, false},
      {"pole across a corner only", -0.0006, -0.0006, false},
      {"a mild tilt", 1e-5, -2e-5, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(poleOffSheet({1, 0, 0, 0, 1, 0, c.p7, c.p8}, 2000, 1000), c.off) << c.name;
}

// TEXT keeps its place and its baseline's direction, its height scaled by
// the local scale: exact under a similarity (the flip turns the angle's
// sense), the local scale under the bilinear map.
TEST(WorldMapping, TextKeepsPlaceDirectionAndScaledHeight) {
  struct Case {
    const char* name;
    Correction correction;
    TextEntity pixels;
    TextEntity world;
  };
  const Case cases[] = {
      {"flip", Correction::flipRows(100), {{10, 20}, 8, kPi / 2, "a"}, {{10, 79}, 8, -kPi / 2, "a"}},
      {"millimetres",
       Correction::bilinear({0.25, 0, 0, 0, 0, -0.25, 0, 50}),
       {{40, 80}, 16, kPi / 6, "b"},
       {{10, 30}, 4, -kPi / 6, "b"}},
      {"turned",
       Correction::bilinear({0, -2, 0, 0, 2, 0, 0, 0}),
       {{1, 1}, 3, 0, "c"},
       {{-2, 2}, 6, kPi / 2, "c"}},
  };
  for (const Case& c : cases) {
    CollectingSink sink;
    WorldMapping(c.correction, sink).addText(c.pixels);
    ASSERT_EQ(sink.texts.size(), 1u) << c.name;
    const TextEntity& t = sink.texts[0];
    EXPECT_EQ(t.at, c.world.at) << c.name;
    EXPECT_DOUBLE_EQ(t.height, c.world.height) << c.name;
    EXPECT_NEAR(t.angle, c.world.angle, 1e-12) << c.name;
    EXPECT_EQ(t.text, c.world.text) << c.name;
  }
  // Bilinear: x·y terms stretch the sheet more to the right.
  CollectingSink sink;
  WorldMapping(Correction::bilinear({1, 0, 0.01, 0, 0, 1, 0, 0}), sink).addText({{100, 0}, 10, 0, "d"});
  const Jacobian j = Correction::bilinear({1, 0, 0.01, 0, 0, 1, 0, 0}).jacobian({100, 0});
  EXPECT_DOUBLE_EQ(sink.texts[0].height, 10 * std::sqrt(j.determinant()));
  EXPECT_NEAR(sink.texts[0].angle, 0, 1e-12);
}

// A sink that keeps no text refuses it rather than drop it.
TEST(DrawingSink, TextIsRefusedWhereItCannotBeKept) {
  struct LinesOnly final : DrawingSink {
    void add(const Entity&) override {}
  } lines;
  EXPECT_THROW(lines.addText({}), std::logic_error);
}

}  // namespace
}  // namespace rl
