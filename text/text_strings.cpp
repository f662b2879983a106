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

// The direction of the line through the glyphs' centres (principal axis),
// within [0, π).
double axisOf(const GlyphSet& set, const std::vector<std::int32_t>& members) {
  double mx = 0, my = 0;
  for (const std::int32_t i : members) {
    mx += (set.glyphs[i].left + set.glyphs[i].right) / 2.0;
    my += (set.glyphs[i].top + set.glyphs[i].bottom) / 2.0;
  }
  mx /= members.size();
  my /= members.size();
  double sxx = 0, sxy = 0, syy = 0;
  for (const std::int32_t i : members) {
    const double dx = (set.glyphs[i].left + set.glyphs[i].right) / 2.0 - mx;
    const double dy = (set.glyphs[i].top + set.glyphs[i].bottom) / 2.0 - my;
    sxx += dx * dx;
    sxy += dx * dy;
    syy += dy * dy;
  }
  double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
  // The centres only come near the baseline's direction; the direction
  // along which the glyphs' band is thinnest is the baseline's.
  const double degree = std::numbers::pi / 180;
  double best = angle, thinnest = 1e300;
  for (double step = -kAxisSnapDegrees; step <= kAxisSnapDegrees; step += 0.125) {
    const double c = std::cos(angle + step * degree), s = std::sin(angle + step * degree);
    double low = 1e300, high = -1e300;
    for (const std::int32_t i : members) {
      for (const GlyphRun& r : set.glyphs[i].runs) {
        for (const double x : {r.first - 0.5, r.last + 0.5}) {
          const double v = -x * s + r.y * c;
          low = std::min(low, v);
          high = std::max(high, v);
        }
      }
    }
    if (high - low < thinnest - 1e-9) {
      thinnest = high - low;
      best = angle + step * degree;
    }
  }
  angle = best;
  const double quarter = std::numbers::pi / 2;
  const double snapped = std::round(angle / quarter) * quarter;
  if (std::fabs(angle - snapped) < degree) angle = snapped;
  if (angle < 0) angle += std::numbers::pi;
  return angle;
}

double elongation(const Glyph& g) {
  const double w = g.right - g.left + 1, h = g.bottom - g.top + 1;
  return std::max(w, h) / std::min(w, h);
}

// A group of glyphs without what stands out of its line: extension lines,
// ticks and short strokes of the line work beside a string, much larger
// than its glyphs. Each of those is a group of its own.
std::vector<std::vector<std::int32_t>> withoutBars(const GlyphSet& set, std::vector<std::int32_t> members) {
  std::vector<std::vector<std::int32_t>> parts;
  if (members.size() >= 2) {
    std::vector<std::int32_t> sides;
    for (const std::int32_t i : members) sides.push_back(set.glyphs[i].side());
    // The median glyph; of two, the smaller.
    std::nth_element(sides.begin(), sides.begin() + (sides.size() - 1) / 2, sides.end());
    const double median = sides[(sides.size() - 1) / 2];
    std::int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
    for (const std::int32_t i : members) {
      if (set.glyphs[i].side() > kOutstandingShare * median) continue;  // the run of the others
      left = std::min(left, set.glyphs[i].left);
      right = std::max(right, set.glyphs[i].right);
      top = std::min(top, set.glyphs[i].top);
      bottom = std::max(bottom, set.glyphs[i].bottom);
    }
    const bool wide = right - left > bottom - top;
    // A bar across the group's run (an extension line across a figure's
    // row), not one along it (一, a hyphen).
    const auto across = [&](const Glyph& g) {
      return elongation(g) > kBarElongation && (g.bottom - g.top > g.right - g.left) == wide;
    };
    std::vector<std::int32_t> kept;
    for (const std::int32_t i : members) {
      if (set.glyphs[i].side() > kOutstandingShare * median && across(set.glyphs[i])) {
        parts.push_back({i});
      } else {
        kept.push_back(i);
      }
    }
    members = std::move(kept);
  }
  parts.push_back(std::move(members));
  return parts;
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
  // Capitals, figures and kanji stand on the baseline and reach the top:
  // their centres lie on a line, lower case's do not.
  std::vector<std::int32_t> big;
  for (const std::int32_t i : members)
    if (set.glyphs[i].side() >= 0.85 * piece.largest) big.push_back(i);
  if (big.size() >= 2) piece.axis = axisOf(set, big);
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
  std::int32_t largest = 0;
  for (const std::int32_t i : string.glyphs) largest = std::max(largest, set.glyphs[i].side());
  for (const std::int32_t i : string.glyphs) {
    double glyphBottom = -1e300;
    for (const GlyphRun& r : set.glyphs[i].runs) {
      // The run's two ends, at the outer edges of their pixels.
      for (const double x : {r.first - 0.5, r.last + 0.5}) {
        for (const double y : {r.y - 0.5, r.y + 0.5}) {
          const double u = x * c + y * s, v = -x * s + y * c;
          f.uMin = std::min(f.uMin, u);
          f.uMax = std::max(f.uMax, u);
          f.top = std::min(f.top, v);
          glyphBottom = std::max(glyphBottom, v);
        }
      }
    }
    f.bottom = std::max(f.bottom, glyphBottom);
    if (3 * set.glyphs[i].side() >= 2 * largest) bottoms.push_back(glyphBottom);
  }
  std::nth_element(bottoms.begin(), bottoms.begin() + bottoms.size() / 2, bottoms.end());
  f.baseline = bottoms[bottoms.size() / 2];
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
    for (std::vector<std::int32_t>& part : withoutBars(set, std::move(members)))
      pieces.push_back(pieceOf(set, std::move(part)));
  }
  joinWords(set, pieces);

  std::vector<TextString> strings;
  for (Piece& piece : pieces) {
    if (piece.glyphs.empty() || piece.largest < kMinGlyphStrokes * set.strokeWidth) continue;
    if (std::all_of(piece.glyphs.begin(), piece.glyphs.end(),
                    [&](std::int32_t i) { return elongation(set.glyphs[i]) > kBarElongation; }))
      continue;
    TextString string{std::move(piece.glyphs), {}};
    if (!piece.axis) {
      for (int k = 0; k < 4; ++k) string.angles.push_back(k * std::numbers::pi / 2);
    } else {
      const StringFrame f = frameOf(set, string, *piece.axis);
      // Several lines (a note merged with the next) are not one string, nor
      // is a dashed line (one stroke high) or a chain longer than a line of text.
      if (f.bottom - f.top > 1.8 * piece.largest) continue;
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
