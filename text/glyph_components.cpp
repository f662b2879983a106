#include "text/glyph_components.h"

#include <algorithm>
#include <numeric>

namespace rl::text {
namespace {

constexpr std::int32_t kLineEdge = 2;

void findRuns(const InkWord* row, std::int32_t width, std::int32_t y, std::vector<GlyphRun>& runs) {
  std::int32_t x = 0;
  while (x < width) {
    if (!((row[x >> 6] >> (x & 63)) & 1)) {
      ++x;
      continue;
    }
    const std::int32_t first = x;
    while (x < width && ((row[x >> 6] >> (x & 63)) & 1)) ++x;
    runs.push_back({y, first, x - 1});
  }
}

double medianRunLength(const SheetBits& sheet) {
  std::vector<std::int64_t> counts(64, 0);
  std::int64_t total = 0;
  std::vector<GlyphRun> runs;
  for (std::int32_t y = 0; y < sheet.height(); ++y) {
    runs.clear();
    findRuns(sheet.row(y), sheet.width(), y, runs);
    for (const GlyphRun& r : runs) {
      ++counts[std::min<std::int32_t>(r.last - r.first + 1, 63)];
      ++total;
    }
  }
  std::int64_t seen = 0;
  for (int n = 1; n < 64; ++n) {
    seen += counts[n];
    if (2 * seen >= total) return n;
  }
  return 1.0;
}

// The sheet without its runs longer than `longest`, across and down, nor the
// kLineEdge pixels beside them: a scanned line's edges are ragged, and
// what is left of them would chain the glyphs near the line together.
SheetBits withoutLongRuns(const SheetBits& sheet, std::int32_t longest, const StopCheck* stop) {
  SheetBits out = sheet;
  std::vector<GlyphRun> runs;
  for (std::int32_t y = 0; y < sheet.height(); ++y) {
    runs.clear();
    findRuns(sheet.row(y), sheet.width(), y, runs);
    for (const GlyphRun& r : runs)
      if (r.last - r.first + 1 > longest)
        for (std::int32_t k = std::max(0, y - kLineEdge); k <= std::min(sheet.height() - 1, y + kLineEdge);
             ++k)
          out.clearRun(k, r.first, r.last);
  }
  std::vector<std::int32_t> down(static_cast<std::size_t>(sheet.width()), 0);
  const auto endColumnRun = [&](std::int32_t x, std::int32_t y) {
    if (down[x] > longest)
      for (std::int32_t k = y - down[x]; k < y; ++k)
        out.clearRun(k, std::max(0, x - kLineEdge), std::min(sheet.width() - 1, x + kLineEdge));
    down[x] = 0;
  };
  for (std::int32_t y = 0; y <= sheet.height(); ++y) {
    if (y % kStopCheckRows == 0) throwIfStopped(stop);
    for (std::int32_t x = 0; x < sheet.width(); ++x) {
      if (y < sheet.height() && sheet.at(x, y)) {
        ++down[x];
      } else if (down[x] != 0) {
        endColumnRun(x, y);
      }
    }
  }
  return out;
}

std::int32_t findRoot(std::vector<std::int32_t>& parent, std::int32_t i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

GlyphSet findGlyphs(const SheetBits& sheet, const StopCheck* stop) {
  GlyphSet set;
  set.strokeWidth = medianRunLength(sheet);
  const auto longest = static_cast<std::int32_t>(kMaxGlyphStrokes * set.strokeWidth);
  const SheetBits ink = withoutLongRuns(sheet, longest, stop);

  // Runs of consecutive rows that touch, diagonals too, are one component.
  std::vector<GlyphRun> runs;
  std::vector<std::int32_t> parent;
  std::size_t previousBegin = 0, previousEnd = 0;
  for (std::int32_t y = 0; y < ink.height(); ++y) {
    if (y % kStopCheckRows == 0) throwIfStopped(stop);
    const std::size_t begin = runs.size();
    findRuns(ink.row(y), ink.width(), y, runs);
    std::size_t j = previousBegin;
    for (std::size_t i = begin; i < runs.size(); ++i) {
      parent.push_back(static_cast<std::int32_t>(i));
      while (j < previousEnd && runs[j].last + 1 < runs[i].first) ++j;
      for (std::size_t k = j; k < previousEnd && runs[k].first <= runs[i].last + 1; ++k) {
        const std::int32_t a = findRoot(parent, static_cast<std::int32_t>(i));
        const std::int32_t b = findRoot(parent, static_cast<std::int32_t>(k));
        if (a != b) parent[std::max(a, b)] = std::min(a, b);
      }
    }
    previousBegin = begin;
    previousEnd = runs.size();
  }

  std::vector<std::int32_t> index(runs.size(), -1);
  std::vector<Glyph> all;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::int32_t root = findRoot(parent, static_cast<std::int32_t>(i));
    if (index[root] < 0) {
      index[root] = static_cast<std::int32_t>(all.size());
      all.push_back({runs[i].first, runs[i].y, runs[i].last, runs[i].y, {}});
    }
    Glyph& g = all[index[root]];
    g.left = std::min(g.left, runs[i].first);
    g.right = std::max(g.right, runs[i].last);
    g.bottom = std::max(g.bottom, runs[i].y);
    g.runs.push_back(runs[i]);
  }
  for (Glyph& g : all) {
    if (g.side() > longest) continue;
    set.maxSide = std::max(set.maxSide, g.side());
    set.glyphs.push_back(std::move(g));
  }
  return set;
}

}  // namespace rl::text
