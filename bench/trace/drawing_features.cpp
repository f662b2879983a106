#include "bench/trace/drawing_features.h"

#include <algorithm>
#include <cmath>

#include "bench/trace/sheet_groups.h"

namespace rl::bench {

namespace {

using testing::Arc;
using testing::Chain;
using testing::Circle;
using testing::Segment;

Vec2 plus(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 minus(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 times(Vec2 a, double k) { return {a.x * k, a.y * k}; }
Vec2 unit(double angle) { return {std::cos(angle), std::sin(angle)}; }
double angleOf(Vec2 v) { return std::atan2(v.y, v.x); }
double turn(Maker& m) { return m.below(2) ? 1 : -1; }

// Walls of thickness t on one side of the opening from the hinge h to the
// jamb c, their faces and the jambs; the leaf stands open at 90°, the swing
// from the jamb to the leaf's end (tangent to the far jamb's face there).
void doors(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 30; ++i) {
    const double w = kWidths[m.below(4)];
    const double r = m.uniform(60, 300);
    const double theta = m.uniform(-kPi, kPi);
    const double s = turn(m);
    const Vec2 h = m.jitter();
    const Vec2 c = along(h, theta, r);
    const Vec2 wall = times(unit(theta - s * kPi / 2), m.uniform(12, 24));
    const Vec2 back = along(h, theta + kPi, m.uniform(30, 100));
    const Vec2 ahead = along(c, theta, m.uniform(30, 100));
    Group g = {{{Arc{h, r, theta, s * kPi / 2}, w}, Kind::Door},
               {{Segment{h, along(h, theta + s * kPi / 2, r)}, w}, Kind::Door}};
    for (const Segment face :
         {Segment{back, h}, Segment{c, ahead}, Segment{h, plus(h, wall)}, Segment{c, plus(c, wall)},
          Segment{plus(back, wall), plus(h, wall)}, Segment{plus(c, wall), plus(ahead, wall)}})
      g.push_back({{face, w}, Kind::Door});
    groups.push_back(g);
  }
}

// Two arms from a corner, the second phi (signed) from the first, the corner rounded by an arc of
// radius rf tangent to both.
Group fillet(Maker& m, Vec2 corner, double first, double phi, double rf, double w) {
  const double second = first + phi;
  const double reach = rf / std::tan(std::abs(phi) / 2);
  const Vec2 t1 = along(corner, first, reach);
  const Vec2 t2 = along(corner, second, reach);
  const Vec2 centre = along(corner, first + phi / 2, rf / std::sin(std::abs(phi) / 2));
  const double start = angleOf(minus(t1, centre));
  const double sweep = std::remainder(angleOf(minus(t2, centre)) - start, 2 * kPi);
  return {{{Segment{along(corner, first, reach + m.uniform(40, 200)), t1}, w}, Kind::Fillet},
          {{Arc{centre, rf, start, sweep}, w}, Kind::Fillet},
          {{Segment{t2, along(corner, second, reach + m.uniform(40, 200))}, w}, Kind::Fillet}};
}

void fillets(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 30; ++i) {
    const double w = m.width();
    const double phi = degrees(m.uniform(60, 150)) * turn(m);
    const double rf = m.uniform(std::max(8.0, 2 * w), 60);
    groups.push_back(fillet(m, m.jitter(), m.uniform(-kPi, kPi), phi, rf, w));
  }
}

void slots(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 20; ++i) {
    const double w = m.width();
    const double theta = m.uniform(-kPi, kPi);
    const double r = m.uniform(std::max(8.0, 2 * w), 60);
    const Vec2 a = m.jitter();
    const Vec2 b = along(a, theta, m.uniform(40, 300));
    const Vec2 n = times(unit(theta + kPi / 2), r);
    groups.push_back({{{Segment{plus(a, n), plus(b, n)}, w}, Kind::Slot},
                      {{Segment{minus(a, n), minus(b, n)}, w}, Kind::Slot},
                      {{Arc{b, r, theta - kPi / 2, kPi}, w}, Kind::Slot},
                      {{Arc{a, r, theta + kPi / 2, kPi}, w}, Kind::Slot}});
  }
}

void roundedRectangles(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 20; ++i) {
    const double w = m.width();
    const double width = m.uniform(60, 300);
    const double height = m.uniform(60, 300);
    const double rc = m.uniform(std::max(6.0, 2 * w), 0.4 * std::min(width, height));
    const double spin = i % 2 ? m.uniform(-kPi, kPi) : 0;
    const Vec2 o = m.jitter();
    const auto at = [&](double x, double y) {
      return plus(o, {x * std::cos(spin) - y * std::sin(spin), x * std::sin(spin) + y * std::cos(spin)});
    };
    Group g = {{{Segment{at(rc, 0), at(width - rc, 0)}, w}, Kind::Rounded},
               {{Segment{at(width, rc), at(width, height - rc)}, w}, Kind::Rounded},
               {{Segment{at(width - rc, height), at(rc, height)}, w}, Kind::Rounded},
               {{Segment{at(0, height - rc), at(0, rc)}, w}, Kind::Rounded}};
    const Vec2 centres[] = {{width - rc, rc}, {width - rc, height - rc}, {rc, height - rc}, {rc, rc}};
    for (int k = 0; k < 4; ++k)
      g.push_back(
          {{Arc{at(centres[k].x, centres[k].y), rc, spin + (k - 1) * kPi / 2, kPi / 2}, w}, Kind::Rounded});
    groups.push_back(g);
  }
}

// An S of two arcs meeting tangentially, turning opposite ways, and a
// straight stroke running on tangentially from the second's end.
void tangentArcs(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 20; ++i) {
    const double w = m.width();
    const double r1 = m.uniform(std::max(15.0, 2 * w), 200);
    const double r2 = m.uniform(std::max(15.0, 2 * w), 200);
    const double s = turn(m);
    const double start = m.uniform(-kPi, kPi);
    const double sweep1 = s * degrees(m.uniform(40, 120));
    const double sweep2 = -s * degrees(m.uniform(40, 120));
    const Vec2 c1 = m.jitter();
    const Vec2 meet = along(c1, start + sweep1, r1);
    const Vec2 c2 = along(meet, start + sweep1, r2);
    const double start2 = start + sweep1 + kPi;
    const Vec2 end = along(c2, start2 + sweep2, r2);
    // The tangent at an arc's end points the way it turns.
    const double onward = start2 + sweep2 + (sweep2 > 0 ? kPi / 2 : -kPi / 2);
    groups.push_back({{{Arc{c1, r1, start, sweep1}, w}, Kind::Tangent},
                      {{Arc{c2, r2, start2, sweep2}, w}, Kind::Tangent},
                      {{Segment{end, along(end, onward, m.uniform(40, 200))}, w}, Kind::Tangent}});
  }
}

// Circles and arcs about one centre, with a centre mark.
void concentric(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 20; ++i) {
    const double w = m.width();
    const Vec2 c = m.jitter();
    const double mark = m.uniform(8, 16);
    Group g = {{{Segment{along(c, 0, -mark), along(c, 0, mark)}, w}, Kind::Concentric},
               {{Segment{along(c, kPi / 2, -mark), along(c, kPi / 2, mark)}, w}, Kind::Concentric}};
    double r = mark + w + m.uniform(6, 40);
    for (int k = 0, n = 2 + m.below(3); k < n; ++k, r += w + m.uniform(4, 40)) {
      if (m.below(2))
        g.push_back({{Circle{c, r}, w}, Kind::Concentric});
      else
        g.push_back(
            {{Arc{c, r, m.uniform(-kPi, kPi), turn(m) * degrees(m.uniform(60, 300))}, w}, Kind::Concentric});
    }
    groups.push_back(g);
  }
}

// An arc with a straight stroke across its interior, or ending on it from
// its centre's side.
void crossedArcs(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 20; ++i) {
    const double w = m.width();
    const double r = m.uniform(40, 300);
    const double start = m.uniform(-kPi, kPi);
    const double sweep = turn(m) * degrees(m.uniform(60, 300));
    const Vec2 c = m.jitter();
    const Vec2 q = along(c, start + sweep * m.uniform(0.3, 0.7), r);
    const double direction = m.uniform(-kPi, kPi);
    const Segment line =
        i % 2 ? Segment{along(q, direction, -m.uniform(30, r)), along(q, direction, m.uniform(30, r))}
              : Segment{along(c, angleOf(minus(q, c)), r * m.uniform(0.2, 0.6)), q};
    groups.push_back({{{Arc{c, r, start, sweep}, w}, Kind::ArcCrossed}, {{line, w}, Kind::ArcCrossed}});
  }
}

// A lamp (a circle crossed inside), a triangle, a square with a diagonal, an
// arrow with two barbs.
void heavySymbols(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 32; ++i) {
    const double w = m.uniform(8, 11);
    const Vec2 c = m.jitter();
    const double spin = m.uniform(-kPi, kPi);
    Group g;
    const auto add = [&](testing::Shape shape) { g.push_back({{shape, w}, Kind::Heavy}); };
    switch (i % 4) {
      case 0: {
        const double r = m.uniform(18, 40);
        add(Circle{c, r});
        add(Segment{along(c, spin + kPi / 4, -r), along(c, spin + kPi / 4, r)});
        add(Segment{along(c, spin - kPi / 4, -r), along(c, spin - kPi / 4, r)});
        break;
      }
      case 1: {
        const double r = m.uniform(20, 50);
        add(Chain{{along(c, spin, r), along(c, spin + 2 * kPi / 3, r), along(c, spin + 4 * kPi / 3, r)},
                  true});
        break;
      }
      case 2: {
        const double side = m.uniform(30, 70);
        const Vec2 u = times(unit(spin), side);
        const Vec2 v = times(unit(spin + kPi / 2), side);
        add(Chain{{c, plus(c, u), plus(plus(c, u), v), plus(c, v)}, true});
        add(Segment{c, plus(plus(c, u), v)});
        break;
      }
      default: {
        const Vec2 tip = along(c, spin, m.uniform(60, 150));
        const double barb = m.uniform(14, 24);
        add(Segment{c, tip});
        add(Segment{tip, along(tip, spin + kPi - degrees(25), barb)});
        add(Segment{tip, along(tip, spin + kPi + degrees(25), barb)});
      }
    }
    groups.push_back(g);
  }
}

// Lines at 45° to the diameter, clipped to the half disc, ending on its
// outline's centre line.
void halfDiscHatching(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 6; ++i) {
    const double r = m.uniform(80, 250);
    const double theta = i < 2 ? kPi * i : m.uniform(-kPi, kPi);
    const double frameWidth = m.uniform(2, 3);
    const double lineWidth = m.uniform(1, 2);
    const double spacing = m.uniform(8, 14);
    const Vec2 c = m.jitter();
    Group g = {{{Segment{along(c, theta, -r), along(c, theta, r)}, frameWidth}, Kind::HalfDisc},
               {{Arc{c, r, theta, kPi}, frameWidth}, Kind::HalfDisc}};
    const Vec2 d = unit(theta + kPi / 4);
    const Vec2 across = unit(theta + 3 * kPi / 4);
    // On the line c + o · across + t · d: inside the disc |t| <= sqrt(r² - o²),
    // on the arc's side of the diameter t >= -o.
    for (double o = -r + spacing; o < r; o += spacing) {
      const double reach = std::sqrt(r * r - o * o);
      const double from = std::max(-reach, -o);
      if (reach - from < 10) continue;
      const Vec2 base = plus(c, times(across, o));
      g.push_back(
          {{Segment{plus(base, times(d, from)), plus(base, times(d, reach))}, lineWidth}, Kind::HalfDisc});
    }
    groups.push_back(g);
  }
}

}  // namespace

std::vector<TestSheet> makeDrawingSheets(std::uint32_t seed, int side) {
  Maker m(seed);
  std::vector<Group> groups;
  doors(m, groups);
  fillets(m, groups);
  slots(m, groups);
  roundedRectangles(m, groups);
  tangentArcs(m, groups);
  concentric(m, groups);
  crossedArcs(m, groups);
  heavySymbols(m, groups);
  halfDiscHatching(m, groups);
  return packGroups(std::move(groups), side, "drawing sheet");
}

}  // namespace rl::bench
