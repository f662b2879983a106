#include "layers/dash_runs.h"

#include <algorithm>
#include <cmath>

namespace rl::layers {
namespace {

// A gap longer than this many dashes (or pen widths, for dots) ends a row.
constexpr double kLongestGapInDashes = 3.0;
constexpr double kLongestGapInWidths = 16.0;
// A gap shows paper between the pens' round ends only past this many widths.
constexpr double kShortestGapInWidths = 0.75;
// A dash shorter than half the long ones is the short one of a dash-dot line.
constexpr double kShortShare = 0.5;
constexpr double kLongQuantile = 0.8;
// Patterns whose items differ less than this (share, px) draw alike: over
// a line of twenty dashes the dashes drift by less than one of them.
constexpr double kSamePatternShare = 0.05;
constexpr double kSamePatternSlack = 0.5;
// A dash up to this many pen widths long is a dot drawn with the pen.
constexpr double kDotInWidths = 0.75;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

bool near(double value, double middle) {
  return std::fabs(value - middle) <= std::max(kDashTolerance * std::fabs(middle), kDashSlack);
}

bool allNear(const std::vector<double>& values, double middle) {
  return std::all_of(values.begin(), values.end(), [&](double v) { return near(v, middle); });
}

double lengthOf(const PathPiece& p) { return p.to - p.from; }

// The length the long dashes of pieces [first, last] have: not the longest,
// which may be two dashes traced as one, but the one 80 % of the way up, so
// that a row of one long to two short pieces still finds its long ones.
double longLength(const std::vector<PathPiece>& pieces, std::size_t first, std::size_t last) {
  std::vector<double> lengths;
  for (std::size_t k = first; k <= last; ++k) lengths.push_back(lengthOf(pieces[k]));
  std::sort(lengths.begin(), lengths.end());
  return lengths[static_cast<std::size_t>(kLongQuantile * static_cast<double>(lengths.size() - 1))];
}

// The run of a row of pieces [first, last] whose gaps all stay short, if
// its dashes repeat one of the patterns.
bool readRow(const std::vector<PathPiece>& pieces, std::size_t first, std::size_t last, DashRun& run) {
  const double longest = longLength(pieces, first, last);
  std::vector<double> widths;
  for (std::size_t k = first; k <= last; ++k) widths.push_back(pieces[k].width);
  const double dotLength = kDotInWidths * median(widths);
  const auto isShort = [&](const PathPiece& p) { return lengthOf(p) < kShortShare * longest; };
  // Short pieces at either end are no part of the pattern begun at a long one.
  while (first < last && isShort(pieces[first])) ++first;
  while (last > first && isShort(pieces[last])) --last;
  if (last - first + 1 < static_cast<std::size_t>(kLeastDashes)) return false;
  std::vector<double> longs, shorts, gaps;
  int shortsBetween = -1, shortsNow = 0;
  for (std::size_t k = first; k <= last; ++k) {
    if (k > first) gaps.push_back(pieces[k].from - pieces[k - 1].to);
    if (isShort(pieces[k])) {
      shorts.push_back(lengthOf(pieces[k]));
      ++shortsNow;
      continue;
    }
    longs.push_back(lengthOf(pieces[k]));
    if (k > first) {
      if (shortsBetween >= 0 && shortsNow != shortsBetween) return false;
      shortsBetween = shortsNow;
    }
    shortsNow = 0;
  }
  const double dash = median(longs), gap = median(gaps);
  if (!allNear(longs, dash) || !allNear(gaps, gap)) return false;
  run.first = first;
  run.last = last;
  if (shortsBetween == 0) {
    run.kind = dash <= dotLength ? LineKind::Dot : LineKind::Dashed;
    run.pattern = {run.kind == LineKind::Dot ? 0.0 : dash, -gap};
    return true;
  }
  // Two long dashes round one short one are too few to tell a pattern.
  if (shortsBetween > 2 || longs.size() < static_cast<std::size_t>(kLeastDashes)) return false;
  const double shortDash = median(shorts);
  if (!allNear(shorts, shortDash)) return false;
  const double item = shortDash <= dotLength ? 0.0 : shortDash;
  run.kind = shortsBetween == 1 ? LineKind::Center : LineKind::Phantom;
  run.pattern = {dash, -gap, item, -gap};
  if (shortsBetween == 2) run.pattern.insert(run.pattern.end(), {item, -gap});
  return true;
}

// The row as one run, or else its parts either side of the piece or gap
// that strays furthest from the row's usual ones (a dash missing, two dashes
// traced as one), each read the same way.
void readParts(const std::vector<PathPiece>& pieces, std::size_t first, std::size_t last,
               std::vector<DashRun>& runs) {
  if (last < first || last - first + 1 < static_cast<std::size_t>(kLeastDashes)) return;
  DashRun run;
  if (readRow(pieces, first, last, run)) {
    runs.push_back(std::move(run));
    return;
  }
  const double longest = longLength(pieces, first, last);
  std::vector<double> longs, gaps;
  for (std::size_t k = first; k <= last; ++k) {
    if (lengthOf(pieces[k]) >= kShortShare * longest) longs.push_back(lengthOf(pieces[k]));
    if (k < last) gaps.push_back(pieces[k + 1].from - pieces[k].to);
  }
  const double dash = median(longs), gap = median(gaps);
  const auto stray = [](double value, double usual) {
    return std::fabs(value - usual) / std::max(usual, kDashSlack);
  };
  double worst = 0.0;
  std::size_t at = first;
  bool isGap = false;
  for (std::size_t k = first; k <= last; ++k) {
    if (lengthOf(pieces[k]) >= kShortShare * longest && stray(lengthOf(pieces[k]), dash) > worst) {
      worst = stray(lengthOf(pieces[k]), dash);
      at = k;
      isGap = false;
    }
    if (k < last && stray(pieces[k + 1].from - pieces[k].to, gap) > worst) {
      worst = stray(pieces[k + 1].from - pieces[k].to, gap);
      at = k;
      isGap = true;
    }
  }
  // Nothing strays: the row repeats no pattern at all.
  if (worst <= kDashTolerance) return;
  if (isGap) {
    readParts(pieces, first, at, runs);
    readParts(pieces, at + 1, last, runs);
  } else {
    if (at > first) readParts(pieces, first, at - 1, runs);
    readParts(pieces, at + 1, last, runs);
  }
}

}  // namespace

std::string_view lineKindName(LineKind kind) {
  switch (kind) {
    case LineKind::Dashed:
      return "DASHED";
    case LineKind::Center:
      return "CENTER";
    case LineKind::Phantom:
      return "PHANTOM";
    case LineKind::Dot:
      return "DOT";
  }
  return "DASHED";
}

std::string_view lineKindDescription(LineKind kind) {
  switch (kind) {
    case LineKind::Dashed:
      return "Dashed __ __ __ __";
    case LineKind::Center:
      return "Center ____ _ ____ _";
    case LineKind::Phantom:
      return "Phantom ____ _ _ ____";
    case LineKind::Dot:
      return "Dot . . . . . . . .";
  }
  return "";
}

std::vector<DashRun> dashRuns(const std::vector<PathPiece>& pieces) {
  std::vector<DashRun> runs;
  for (std::size_t first = 0; first < pieces.size();) {
    std::size_t last = first;
    while (last + 1 < pieces.size()) {
      const PathPiece &a = pieces[last], &b = pieces[last + 1];
      const double gap = b.from - a.to;
      const double reach = std::max({kLongestGapInDashes * std::max(lengthOf(a), lengthOf(b)),
                                     kLongestGapInWidths * std::max(a.width, b.width)});
      if (gap <= kShortestGapInWidths * std::max(a.width, b.width) || gap > reach) break;
      ++last;
    }
    readParts(pieces, first, last, runs);
    first = last + 1;
  }
  return runs;
}

bool samePattern(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i] - b[i]) > std::max(kSamePatternShare * std::fabs(a[i]), kSamePatternSlack))
      return false;
  return true;
}

}  // namespace rl::layers
