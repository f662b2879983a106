#include "text/text_strings.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_map>

namespace rl::text {
namespace {

std::int32_t findRoot(std::vector<std::int32_t>& parent, std::int32_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

std::int32_t boxGap(const Glyph& a, const Glyph& b) {
  const std::int32_t gx = std::max({0, b.left - a.right - 1, a.left - b.right - 1});
  const std::int32_t gy = std::max({0, b.top - a.bottom - 1, a.top - b.bottom - 1});
  return std::max(gx, gy);
}

// The convex hull of points, counter-clockwise in the pixel frame (monotone
// chain); fewer than three points come back as they are.
std::vector<Vec2> convexHull(std::vector<Vec2> points) {
  std::sort(points.begin(), points.end(),
            [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  points.erase(std::unique(points.begin(), points.end(),
                           [](const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; }),
               points.end());
  if (points.size() < 3) return points;
  const auto turn = [](const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  std::vector<Vec2> hull(2 * points.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
    hull[k++] = points[i];
  }
  hull.resize(k - 1);
  return hull;
}

// The direction along which the glyphs' band is thinnest, within [0, π):
// the baseline's for a line of text. The thinnest band of a point set has
// one side along an edge of its convex hull, so the edges are all that
// need trying.
double axisOf(const GlyphSet& set, const std::vector<std::int32_t>& members) {
  std::vector<Vec2> points;
  for (const std::int32_t i : members)
    for (const GlyphRun& r : set.glyphs[i].runs)
      for (const double x : {r.first - 0.5, r.last + 0.5})
        for (const double y : {r.y - 0.5, r.y + 0.5}) points.push_back({x, y});
  const std::vector<Vec2> hull = convexHull(std::move(points));
  double angle = 0.0, thinnest = 1e300;
  for (std::size_t k = 0; k < hull.size(); ++k) {
    const Vec2 a = hull[k], b = hull[(k + 1) % hull.size()];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (length <= 0) continue;
    double widest = 0;
    for (const Vec2& p : hull)
      widest = std::max(widest, std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / length);
    if (widest < thinnest - 1e-9) {
      thinnest = widest;
      angle = std::atan2(b.y - a.y, b.x - a.x);
    }
  }
  const double degree = std::numbers::pi / 180, quarter = std::numbers::pi / 2;
  angle = std::remainder(angle, std::numbers::pi);
  const double snapped = std::round(angle / quarter) * quarter;
  // Few glyphs of unlike sizes (two kanji) tilt their thinnest band; a
  // band along the nearest axis hardly wider is the string's.
  const double c = std::cos(snapped), s = std::sin(snapped);
  double low = 1e300, high = -1e300;
  for (const Vec2& p : hull) {
    low = std::min(low, -p.x * s + p.y * c);
    high = std::max(high, -p.x * s + p.y * c);
  }
  if (std::fabs(angle - snapped) < degree || high - low <= kAxisBandShare * thinnest) angle = snapped;
  if (angle < 0) angle += std::numbers::pi;
  if (angle >= std::numbers::pi) angle -= std::numbers::pi;
  return angle;
}

double elongation(const Glyph& g) {
  const double w = g.right - g.left + 1, h = g.bottom - g.top + 1;
  return std::max(w, h) / std::min(w, h);
}

// A group of glyphs without what stands out of its line: extension lines,
// ticks and short strokes of the line work beside a string, much larger
// than its glyphs, and the frame of a cell around it. Those are line work,
// no string's.
std::vector<std::int32_t> withoutBars(const GlyphSet& set, std::vector<std::int32_t> members) {
  if (members.size() >= 2) {
    std::vector<std::int32_t> sides;
    for (const std::int32_t i : members) sides.push_back(set.glyphs[i].side());
    // The median glyph; of two, the smaller.
    std::nth_element(sides.begin(), sides.begin() + (sides.size() - 1) / 2, sides.end());
    const double median = sides[(sides.size() - 1) / 2];
    std::int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
    std::size_t others = 0;
    for (const std::int32_t i : members) {
      if (set.glyphs[i].side() > kOutstandingShare * median) continue;  // the run of the others
      ++others;
      left = std::min(left, set.glyphs[i].left);
      right = std::max(right, set.glyphs[i].right);
      top = std::min(top, set.glyphs[i].top);
      bottom = std::max(bottom, set.glyphs[i].bottom);
    }
    const bool wide = right - left > bottom - top;
    // A bar across the group's run (an extension line across a figure's
    // row), not one along it (一, a hyphen); beside one glyph, or glyphs
    // about as wide as high, a bar runs across whichever way it stands.
    const bool square =
        others < 2 || std::max(right - left, bottom - top) < 1.5 * std::min(right - left, bottom - top);
    const auto across = [&](const Glyph& g) {
      return elongation(g) > kBarElongation && (square || (g.bottom - g.top > g.right - g.left) == wide);
    };
    std::erase_if(members, [&](std::int32_t i) {
      return set.glyphs[i].side() > kOutstandingShare * median && across(set.glyphs[i]);
    });
    // A cell's frame: the largest glyph, around all the others and much
    // higher or wider than they are.
    const auto largest = std::max_element(
        members.begin(), members.end(),
        [&](std::int32_t a, std::int32_t b) { return set.glyphs[a].side() < set.glyphs[b].side(); });
    const Glyph& frame = set.glyphs[*largest];
    left = top = INT32_MAX;
    right = bottom = INT32_MIN;
    for (const std::int32_t i : members) {
      if (i == *largest) continue;
      left = std::min(left, set.glyphs[i].left);
      right = std::max(right, set.glyphs[i].right);
      top = std::min(top, set.glyphs[i].top);
      bottom = std::max(bottom, set.glyphs[i].bottom);
    }
    if (members.size() >= 2 && frame.left <= left && frame.right >= right && frame.top <= top &&
        frame.bottom >= bottom &&
        std::max((frame.bottom - frame.top + 1.0) / (bottom - top + 1.0),
                 (frame.right - frame.left + 1.0) / (right - left + 1.0)) > kFrameShare)
      members.erase(largest);
  }
  return members;
}

// How far a glyph reaches along a direction (u) and across it (v).
struct Reach {
  double uMin = 1e300, uMax = -1e300, vMin = 1e300, vMax = -1e300;
  double across() const { return vMax - vMin; }
};

Reach reachOf(const Glyph& g, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  Reach r;
  for (const GlyphRun& run : g.runs)
    for (const double x : {run.first - 0.5, run.last + 0.5})
      for (const double y : {run.y - 0.5, run.y + 0.5}) {
        const double u = x * c + y * s, v = -x * s + y * c;
        r.uMin = std::min(r.uMin, u);
        r.uMax = std::max(r.uMax, u);
        r.vMin = std::min(r.vMin, v);
        r.vMax = std::max(r.vMax, v);
      }
  return r;
}

// A string's glyphs without the line work that came with them, judged
// across its baseline: a cell's frame around all the others and much
// higher than they are, and bars (extension lines, a cell's sides) much
// higher than its tallest glyph that is no bar. What is left out stays ink.
std::vector<std::int32_t> withoutLineWork(const GlyphSet& set, std::vector<std::int32_t> glyphs,
                                          double angle) {
  std::vector<Reach> reach;
  for (const std::int32_t i : glyphs) reach.push_back(reachOf(set.glyphs[i], angle));
  std::vector<bool> out(glyphs.size(), false);
  for (std::size_t k = 0; k < glyphs.size() && glyphs.size() >= 2; ++k) {
    Reach others;
    for (std::size_t j = 0; j < glyphs.size(); ++j) {
      if (j == k) continue;
      others.uMin = std::min(others.uMin, reach[j].uMin);
      others.uMax = std::max(others.uMax, reach[j].uMax);
      others.vMin = std::min(others.vMin, reach[j].vMin);
      others.vMax = std::max(others.vMax, reach[j].vMax);
    }
    const Reach& r = reach[k];
    out[k] = r.uMin <= others.uMin && r.uMax >= others.uMax && r.vMin <= others.vMin &&
             r.vMax >= others.vMax && r.across() > kFrameShare * others.across();
  }
  double tallest = 0;
  for (std::size_t k = 0; k < glyphs.size(); ++k)
    if (!out[k] && elongation(set.glyphs[glyphs[k]]) <= kBarElongation)
      tallest = std::max(tallest, reach[k].across());
  std::vector<std::int32_t> kept;
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    const bool bar = elongation(set.glyphs[glyphs[k]]) > kBarElongation;
    if (!out[k] && !(bar && tallest > 0 && reach[k].across() > kOutstandingShare * tallest))
      kept.push_back(glyphs[k]);
  }
  return kept;
}

// Glyphs close together, before the words of a line are joined.
struct Piece {
  std::vector<std::int32_t> glyphs;
  std::int32_t largest = 0;
  std::optional<double> axis;  // none for a piece of one glyph
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

Piece pieceOf(const GlyphSet& set, std::vector<std::int32_t> members) {
  Piece piece;
  piece.left = piece.top = INT32_MAX;
  piece.right = piece.bottom = INT32_MIN;
  for (const std::int32_t i : members) {
    const Glyph& g = set.glyphs[i];
    piece.largest = std::max(piece.largest, g.side());
    piece.left = std::min(piece.left, g.left);
    piece.top = std::min(piece.top, g.top);
    piece.right = std::max(piece.right, g.right);
    piece.bottom = std::max(piece.bottom, g.bottom);
  }
  // Two glyphs of full height or more tell a direction (a capital and a
  // point do not).
  const auto big = std::count_if(members.begin(), members.end(),
                                 [&](std::int32_t i) { return 2 * set.glyphs[i].side() >= piece.largest; });
  if (big >= 2) piece.axis = axisOf(set, members);
  piece.glyphs = std::move(members);
  return piece;
}

bool sameAxis(double a, double b) {
  const double d = std::fabs(std::remainder(a - b, std::numbers::pi));
  return d < 5 * std::numbers::pi / 180;
}

// b continues the line of a (an axis of its own): standing on a's baseline
// within a quarter of its height, about as high, at most kWordGapShare of
// its height along the baseline away.
bool continues(const GlyphSet& set, const Piece& a, const Piece& b) {
  // Two glyphs ("No") give no direction to go by.
  if (b.axis && b.glyphs.size() >= 3 && !sameAxis(*a.axis, *b.axis)) return false;
  const TextString sa{a.glyphs, {}}, sb{b.glyphs, {}};
  const StringFrame fa = frameOf(set, sa, *a.axis), fb = frameOf(set, sb, *a.axis);
  const double h = fa.height();
  if (h <= 0) return false;
  const bool bars = std::all_of(b.glyphs.begin(), b.glyphs.end(),
                                [&](std::int32_t i) { return elongation(set.glyphs[i]) > kBarElongation; });
  if (bars && 2 * b.largest >= h) return false;  // an extension line or a tick beside the string
  if (2 * b.largest < h) {
    // A mark (a colon's point, a hyphen) stands anywhere between the top and the baseline.
    if (fb.top < fa.top - 0.25 * h || fb.bottom > fa.baseline + 0.25 * h) return false;
  } else if (std::fabs(fb.baseline - fa.baseline) > 0.25 * h || fb.height() < 0.6 * h ||
             fb.height() > 1.6 * h) {
    return false;
  }
  const double gap = std::max(fb.uMin - fa.uMax, fa.uMin - fb.uMax);
  return gap <= kWordGapShare * h;
}

// Joins the words of a line, and the small marks (colons, points, hyphens)
// between them, as long as anything joins. Only pieces whose boxes come
// within reach are compared: pieces sorted by their left edge, each looks
// at those that start within its reach to either side.
void joinWords(const GlyphSet& set, std::vector<Piece>& pieces) {
  for (bool joined = true; joined;) {
    joined = false;
    std::vector<std::size_t> order;
    std::int32_t widest = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i].glyphs.empty()) continue;
      order.push_back(i);
      widest = std::max(widest, pieces[i].right - pieces[i].left);
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return pieces[a].left < pieces[b].left; });
    for (const std::size_t i : order) {
      if (pieces[i].glyphs.empty() || !pieces[i].axis) continue;
      // Along the baseline at most kWordGapShare of the height away, across
      // it within the height: well inside four times the largest glyph.
      const std::int32_t reach = 4 * pieces[i].largest;
      const std::int32_t from = pieces[i].left - widest - reach, to = pieces[i].right + reach;
      auto k = std::lower_bound(order.begin(), order.end(), from,
                                [&](std::size_t j, std::int32_t x) { return pieces[j].left < x; });
      for (; k != order.end() && pieces[*k].left <= to; ++k) {
        const std::size_t j = *k;
        if (j == i || pieces[j].glyphs.empty() || pieces[j].top > pieces[i].bottom + reach ||
            pieces[j].bottom < pieces[i].top - reach || pieces[j].right < pieces[i].left - reach ||
            !continues(set, pieces[i], pieces[j]))
          continue;
        pieces[i].glyphs.insert(pieces[i].glyphs.end(), pieces[j].glyphs.begin(), pieces[j].glyphs.end());
        pieces[i] = pieceOf(set, std::move(pieces[i].glyphs));
        pieces[j].glyphs.clear();
        joined = true;
      }
    }
  }
}

}  // namespace

Vec2 StringFrame::insertion() const {
  const double c = std::cos(angle), s = std::sin(angle);
  return {uMin * c - baseline * s, uMin * s + baseline * c};
}

StringFrame frameOf(const GlyphSet& set, const TextString& string, double angle) {
  StringFrame f;
  f.angle = angle;
  const double c = std::cos(angle), s = std::sin(angle);
  f.uMin = f.top = 1e300;
  f.uMax = f.bottom = -1e300;
  std::vector<double> bottoms;
  struct Span {
    double left, right, top, bottom;
  };
  std::vector<Span> spans;
  std::int32_t largest = 0;
  for (const std::int32_t i : string.glyphs) largest = std::max(largest, set.glyphs[i].side());
  for (const std::int32_t i : string.glyphs) {
    double glyphBottom = -1e300, glyphTop = 1e300, glyphLeft = 1e300, glyphRight = -1e300;
    for (const GlyphRun& r : set.glyphs[i].runs) {
      // The run's two ends, at the outer edges of their pixels.
      for (const double x : {r.first - 0.5, r.last + 0.5}) {
        for (const double y : {r.y - 0.5, r.y + 0.5}) {
          const double u = x * c + y * s, v = -x * s + y * c;
          glyphLeft = std::min(glyphLeft, u);
          glyphRight = std::max(glyphRight, u);
          glyphTop = std::min(glyphTop, v);
          glyphBottom = std::max(glyphBottom, v);
        }
      }
    }
    f.uMin = std::min(f.uMin, glyphLeft);
    f.uMax = std::max(f.uMax, glyphRight);
    f.top = std::min(f.top, glyphTop);
    f.bottom = std::max(f.bottom, glyphBottom);
    if (3 * set.glyphs[i].side() >= 2 * largest) bottoms.push_back(glyphBottom);
    spans.push_back({glyphLeft, glyphRight, glyphTop, glyphBottom});
  }
  // A kanji's parts are glyphs of their own: the parts over each other
  // along the baseline make one character.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
  std::vector<double> heights;
  for (std::size_t k = 0; k < spans.size();) {
    Span character = spans[k];
    for (++k; k < spans.size() && spans[k].left < character.right; ++k) {
      character.right = std::max(character.right, spans[k].right);
      character.top = std::min(character.top, spans[k].top);
      character.bottom = std::max(character.bottom, spans[k].bottom);
    }
    heights.push_back(character.bottom - character.top);
  }
  std::nth_element(bottoms.begin(), bottoms.begin() + bottoms.size() / 2, bottoms.end());
  f.baseline = bottoms[bottoms.size() / 2];
  // Marks and 一 are low: the heights near the tallest are the
  // characters'. Of two, the lower: one character taller than the others
  // is the likelier.
  const double tallest = *std::max_element(heights.begin(), heights.end());
  std::erase_if(heights, [&](double h) { return h < kCapShare * tallest; });
  std::nth_element(heights.begin(), heights.begin() + (heights.size() - 1) / 2, heights.end());
  f.capHeight = heights[(heights.size() - 1) / 2];
  return f;
}

std::vector<TextString> groupStrings(const GlyphSet& set) {
  const auto n = static_cast<std::int32_t>(set.glyphs.size());
  std::vector<std::int32_t> parent(n);
  for (std::int32_t i = 0; i < n; ++i) parent[i] = i;
  // Glyphs by the grid cell of their top left corner; a neighbour within
  // reach starts at most two cells away.
  const std::int64_t cell = std::max<std::int32_t>(set.maxSide, 1);
  const auto key = [](std::int64_t cx, std::int64_t cy) { return (cx << 32) ^ (cy & 0xffffffff); };
  std::unordered_map<std::int64_t, std::vector<std::int32_t>> grid;
  for (std::int32_t i = 0; i < n; ++i)
    grid[key(set.glyphs[i].left / cell, set.glyphs[i].top / cell)].push_back(i);
  for (std::int32_t i = 0; i < n; ++i) {
    const Glyph& a = set.glyphs[i];
    const std::int64_t cx = a.left / cell, cy = a.top / cell;
    for (std::int64_t dy = -2; dy <= 2; ++dy) {
      for (std::int64_t dx = -2; dx <= 2; ++dx) {
        const auto found = grid.find(key(cx + dx, cy + dy));
        if (found == grid.end()) continue;
        for (const std::int32_t j : found->second) {
          if (j <= i) continue;
          const Glyph& b = set.glyphs[j];
          if (boxGap(a, b) <= kLinkShare * std::max(a.side(), b.side())) {
            const std::int32_t ra = findRoot(parent, i), rb = findRoot(parent, j);
            if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
          }
        }
      }
    }
  }
  std::unordered_map<std::int32_t, std::vector<std::int32_t>> groups;
  for (std::int32_t i = 0; i < n; ++i) groups[findRoot(parent, i)].push_back(i);
  std::vector<Piece> pieces;
  for (auto& [root, members] : groups) {
    pieces.push_back(pieceOf(set, withoutBars(set, std::move(members))));
  }
  joinWords(set, pieces);

  std::vector<TextString> strings;
  for (Piece& piece : pieces) {
    if (piece.glyphs.empty() || piece.largest < kMinGlyphStrokes * set.strokeWidth) continue;
    if (std::all_of(piece.glyphs.begin(), piece.glyphs.end(),
                    [&](std::int32_t i) { return elongation(set.glyphs[i]) > kBarElongation; }))
      continue;
    // One glyph a stroke wide (a dash, a tick) reads as I, l, 1 or a
    // hyphen whatever it is: it stays a stroke.
    if (piece.glyphs.size() == 1) {
      const Glyph& g = set.glyphs[piece.glyphs.front()];
      if (std::min(g.right - g.left, g.bottom - g.top) + 1 <= kLoneStrokeWidths * set.strokeWidth) continue;
    }
    if (piece.axis) piece.glyphs = withoutLineWork(set, std::move(piece.glyphs), *piece.axis);
    if (piece.glyphs.empty()) continue;
    std::int32_t largest = 0;
    for (const std::int32_t i : piece.glyphs) largest = std::max(largest, set.glyphs[i].side());
    TextString string{std::move(piece.glyphs), {}};
    if (!piece.axis) {
      for (int k = 0; k < 4; ++k) string.angles.push_back(k * std::numbers::pi / 2);
    } else {
      const StringFrame f = frameOf(set, string, *piece.axis);
      // Several lines (a note merged with the next) are not one string, nor
      // is a dashed line (one stroke high) or a chain longer than a line of text.
      if (f.bottom - f.top > 1.8 * largest) continue;
      if (f.height() < kMinGlyphStrokes * set.strokeWidth || f.uMax - f.uMin > kMaxStringHeights * f.height())
        continue;
      string.angles = {*piece.axis, *piece.axis + std::numbers::pi};
      // Few glyphs tell their direction roughly (two kanji of unlike
      // heights): the nearby quarter turn is read too.
      const double quarter = std::numbers::pi / 2, near = std::round(*piece.axis / quarter) * quarter;
      if (near != *piece.axis && std::fabs(near - *piece.axis) < kQuarterTryDegrees * std::numbers::pi / 180)
        string.angles.insert(string.angles.begin(), {near, near + std::numbers::pi});
    }
    strings.push_back(std::move(string));
  }
  std::sort(strings.begin(), strings.end(),
            [](const TextString& a, const TextString& b) { return a.glyphs.front() < b.glyphs.front(); });
  return strings;
}

}  // namespace rl::text
