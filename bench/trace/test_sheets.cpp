#include "bench/trace/test_sheets.h"

#include <algorithm>
#include <cmath>

#include "bench/trace/sheet_groups.h"

namespace rl::bench {

namespace {

using testing::Arc;
using testing::Chain;
using testing::Circle;
using testing::Dot;
using testing::FilledPolygon;
using testing::Segment;

void strokes(Maker& m, std::vector<Group>& groups) {
  // The first 15 strokes of each width take these angles: the axes, the diagonals and directions a
  // few degrees off the axes, which random draws would seldom hit.
  const double fixedAngles[] = {0, 90, 45, 135, 1, 2, 3, 177, 178, 88, 89, 91, 30, 60, 150};
  for (const double w : kWidths)
    for (int i = 0; i < 30; ++i) {
      const double angle = degrees(i < 15 ? fixedAngles[i] : m.uniform(0, 180));
      // Of the 30 strokes, 16 are long, 7 middling and 7 short. The long ones, from 200 px, are
      // what the direction measure needs; the short ones stay under the 40 px from which one LINE
      // is asked for.
      const double length = i % 4 < 2    ? m.uniform(200, 600)
                            : i % 4 == 2 ? m.uniform(40, 200)
                                         : m.uniform(15, 40);
      const Vec2 a = m.jitter();
      groups.push_back({{{Segment{a, along(a, angle, length)}, w}, Kind::Stroke}});
    }
}

void circlesAndArcs(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 60; ++i) {
    const double w = m.width();
    // The radius is at least twice the width, so a circle of width 8 has radius 16 or more and its
    // hole is at least 24 px across. Braces evaluate left to right, so the centre is drawn before
    // the radius.
    groups.push_back({{{Circle{m.jitter(), m.logUniform(std::max(8.0, 2 * w), 400)}, w}, Kind::Circle}});
  }
  for (int i = 0; i < 60; ++i) {
    const double w = m.width();
    const double sweep = degrees(m.uniform(30, 330)) * (m.below(2) ? 1 : -1);
    // The ends' ink stays 4 px apart across the open side.
    const double open = 2 * kPi - std::abs(sweep);
    // The ends of the centre line are 2 r sin(open / 2) apart, and that must be at least w + 4.
    // With w = 8 and a sweep of 330 degrees, open is 30 degrees and the radius must be at least 12
    // / (2 * 0.259), about 23.2. The sweep's range keeps open between 30 and 330 degrees, so the
    // sine never nears zero.
    const double least = std::max({15.0, 2 * w, (w + 4) / (2 * std::sin(open / 2))});
    const Arc arc{m.jitter(), m.logUniform(least, 400), m.uniform(-kPi, kPi), sweep};
    groups.push_back({{{arc, w}, Kind::Arc}});
  }
}

void dots(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 30; ++i) groups.push_back({{{Dot{m.jitter()}, m.uniform(3, 10)}, Kind::Dot}});
}

void joins(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 40; ++i) {
    const Vec2 corner = m.jitter();
    const double first = m.uniform(-kPi, kPi);
    // The arms are 30 to 150 degrees apart, so the corner is neither nearly straight nor folded
    // back on itself.
    const double second = first + degrees(m.uniform(30, 150)) * (m.below(2) ? 1 : -1);
    const Chain chain{
        {along(corner, first, m.uniform(40, 200)), corner, along(corner, second, m.uniform(40, 200))}, false};
    groups.push_back({{{chain, m.width()}, Kind::Corner}});
  }
  for (int i = 0; i < 30; ++i) {
    const Vec2 at = m.jitter();
    const double first = m.uniform(-kPi, kPi);
    const double second = first + degrees(m.uniform(20, 90));
    Group g;
    for (const double angle : {first, second}) {
      const double length = m.uniform(60, 300);
      // The strokes meet 30 to 70 % of the way along each: a stroke of 100 px with 0.3 has 30 px
      // before the crossing and 70 px after it.
      const double before = length * m.uniform(0.3, 0.7);
      g.push_back({{Segment{along(at, angle + kPi, before), along(at, angle, length - before)}, m.width()},
                   Kind::Crossing});
    }
    groups.push_back(g);
  }
  for (int i = 0; i < 30; ++i) {
    const double bar = m.uniform(80, 300);
    const double angle = m.uniform(-kPi, kPi);
    const Vec2 a = m.jitter();
    const Vec2 b = along(a, angle, bar);
    // The foot lies on the bar's centre line, in its middle half, so the stem never meets the bar
    // at an end and its ink always overlaps the bar's.
    const Vec2 foot = along(a, angle, bar * m.uniform(0.25, 0.75));
    const double stem = angle + degrees(m.uniform(30, 90)) * (m.below(2) ? 1 : -1);
    groups.push_back({{{Segment{a, b}, m.width()}, Kind::TJoin},
                      {{Segment{along(foot, stem, m.uniform(40, 200)), foot}, m.width()}, Kind::TJoin}});
  }
}

void dashesAndParallels(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 12; ++i) {
    // The first two lines run along the axes; the rest take any direction.
    const double angle = i < 2 ? degrees(90.0 * i) : m.uniform(-kPi, kPi);
    const double total = m.uniform(200, 500);
    const double dash = m.uniform(10, 30);
    const double gap = m.uniform(5, 10);
    const double w = kWidths[m.below(3)];
    const Vec2 start = m.jitter();
    Group g;
    // Only whole dashes are drawn. With total 200, dash 30 and gap 10 they start at 0, 40, 80, 120
    // and 160, and the line ends at 190.
    for (double s = 0; s + dash <= total; s += dash + gap)
      g.push_back({{Segment{along(start, angle, s), along(start, angle, s + dash)}, w}, Kind::Dash});
    groups.push_back(g);
  }
  for (int i = 0; i < 12; ++i) {
    const double angle = i < 2 ? degrees(90.0 * i) : m.uniform(-kPi, kPi);
    const double length = m.uniform(150, 600);
    const double w = kWidths[m.below(4)];
    // Paper between neighbouring edges, 2 to 4 px. Centre lines are w + clear apart, so width 3
    // with 2 px clear puts them 5 px from each other.
    const double clear = 2 + m.below(3);
    const Vec2 normal{-std::sin(angle), std::cos(angle)};
    const Vec2 start = m.jitter();
    Group g;
    for (int k = 0, n = 2 + m.below(2); k < n; ++k) {
      const Vec2 a{start.x + normal.x * k * (w + clear), start.y + normal.y * k * (w + clear)};
      g.push_back({{Segment{a, along(a, angle, length)}, w}, Kind::Parallel});
    }
    groups.push_back(g);
  }
}

// A frame with 45° or 135° hatch lines ending on its sides' centre lines.
void hatching(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 6; ++i) {
    const double w = m.uniform(80, 300);
    const double h = m.uniform(80, 300);
    const double frameWidth = m.uniform(2, 3);
    const double lineWidth = m.uniform(1, 2);
    const double spacing = m.uniform(8, 14) * std::sqrt(2.0);
    const bool rising = m.below(2);
    Group g;
    const Vec2 corners[] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    for (int k = 0; k < 4; ++k)
      g.push_back({{Segment{corners[k], corners[(k + 1) % 4]}, frameWidth}, Kind::Hatching});
    // Lines x - y = c (falling) or x + y = c (rising), clipped to the frame.
    for (double c = spacing; c < w + h - 1; c += spacing) {
      Vec2 a;
      Vec2 b;
      if (rising) {
        // The ends are those with the largest and the smallest x inside the frame. For w = 100, h
        // = 80 and c = 120 they are (100, 20) and (40, 80).
        a = {std::min(c, w), c - std::min(c, w)};
        b = {std::max(0.0, c - h), c - std::max(0.0, c - h)};
      } else {
        // Taking off h lets d run from near -h to near w, which covers the whole frame. For w =
        // 100, h = 80 and c = 120, d is 40 and the ends are (40, 0) and (100, 60).
        const double d = c - h;  // x - y = d
        a = {std::max(0.0, d), std::max(0.0, d) - d};
        b = {std::min(w, h + d), std::min(w, h + d) - d};
      }
      // Drops the stubs cut off at a corner: 5 short of w + h, a line is only about 7 px long.
      if (std::hypot(b.x - a.x, b.y - a.y) >= 10) g.push_back({{Segment{a, b}, lineWidth}, Kind::Hatching});
    }
    groups.push_back(g);
  }
}

void filled(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 20; ++i) {
    const int sides = i % 3 == 0 ? 3 : i % 3 == 1 ? 4 : 5 + m.below(8);
    const double radius = m.uniform(20, 100);
    const double turn = m.uniform(0, 2 * kPi);
    // Squeezing the four points across one diagonal turns a square into a rhombus. The other
    // polygons stay regular, and no number is drawn for them.
    const double stretch = sides == 4 ? m.uniform(0.4, 1) : 1;
    const Vec2 c = m.jitter();
    FilledPolygon area;
    for (int k = 0; k < sides; ++k) {
      const double t = 2 * kPi * k / sides;
      const Vec2 p{radius * std::cos(t), radius * stretch * std::sin(t)};
      area.outline.push_back({c.x + p.x * std::cos(turn) - p.y * std::sin(turn),
                              c.y + p.x * std::sin(turn) + p.y * std::cos(turn)});
    }
    // Width 0 because an area has no stroke; code that sorts strokes by width has to tell areas
    // apart by their shape.
    groups.push_back({{{area, 0}, Kind::Filled}});
  }
}

// Lines of glyphs of three strokes each.
void text(Maker& m, std::vector<Group>& groups) {
  for (int i = 0; i < 4; ++i) {
    const double size = m.uniform(20, 40);
    const double w = m.uniform(2, 3);
    Group g;
    for (int line = 0, lines = 1 + m.below(4); line < lines; ++line)
      for (int glyph = 0, glyphs = 8 + m.below(12); glyph < glyphs; ++glyph)
        for (int k = 0; k < 3; ++k) {
          // Cells are 0.8 of the size apart while strokes start and end within 0.6 of it, so
          // centre lines of neighbouring glyphs stay at least 0.2 of the size apart, 4 px at size
          // 20.
          const Vec2 box{glyph * size * 0.8, line * size * 1.6};
          const Vec2 a{box.x + m.uniform(0, size * 0.6), box.y + m.uniform(0, size)};
          const Vec2 b{box.x + m.uniform(0, size * 0.6), box.y + m.uniform(0, size)};
          // The false marks the stroke as unmeasured: it is inked on the sheet, but the figures
          // neither ask for it nor count against it.
          g.push_back({{Segment{a, b}, w, false}, Kind::Text});
        }
    groups.push_back(g);
  }
}

}  // namespace

const char* kindName(Kind kind) {
  static const char* const kNames[kKindCount] = {
      "stroke",   "circle",     "arc",         "corner", "crossing",  "T join", "dash", "parallel",
      "hatching", "filled",     "dot",         "text",   "door",      "fillet", "slot", "rounded",
      "tangent",  "concentric", "arc crossed", "heavy",  "half disc", "curve"};
  return kNames[static_cast<int>(kind)];
}

std::vector<testing::Primitive> TestSheet::primitives() const {
  std::vector<testing::Primitive> all;
  for (const DrawnPrimitive& d : drawn) all.push_back(d.primitive);
  return all;
}

std::vector<TestSheet> makeTestSheets(std::uint32_t seed, int side) {
  Maker m(seed);
  std::vector<Group> groups;
  strokes(m, groups);
  circlesAndArcs(m, groups);
  dots(m, groups);
  joins(m, groups);
  dashesAndParallels(m, groups);
  hatching(m, groups);
  filled(m, groups);
  text(m, groups);

  return packGroups(std::move(groups), side, "sheet");
}

}  // namespace rl::bench
