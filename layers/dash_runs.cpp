#include "layers/dash_runs.h"

#include <algorithm>
#include <cmath>

namespace rl::layers {
namespace {

// A gap longer than this many dashes (or pen widths, for dots) ends a row.
constexpr double kLongestGapInDashes = 3.0;
constexpr double kLongestGapInWidths = 12.0;
// A gap shows paper between the pens' round ends only past this many widths.
constexpr double kShortestGapInWidths = 0.75;
// A dash shorter than half the longest is the short one of a dash-dot line.
constexpr double kShortShare = 0.5;
// Patterns whose items differ less than this (share, px) draw alike: over
// a line of twenty dashes the dashes drift by less than one of them.
constexpr double kSamePatternShare = 0.05;
constexpr double kSamePatternSlack = 0.5;
// A gap this many times the row's usual one is where a dash is missing.
constexpr double kMissingDashGap = 1.6;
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

// The run of a row of pieces [first, last] whose gaps all stay short, if
// its dashes repeat one of the patterns.
bool readRow(const std::vector<PathPiece>& pieces, std::size_t first, std::size_t last, DashRun& run) {
  double longest = 0.0;
  std::vector<double> widths;
  for (std::size_t k = first; k <= last; ++k) {
    longest = std::max(longest, lengthOf(pieces[k]));
    widths.push_back(pieces[k].width);
  }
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

// The row as one run, or else its parts between gaps far longer than its
// usual one (where a dash is missing) each as a run.
void readParts(const std::vector<PathPiece>& pieces, std::size_t first, std::size_t last,
               std::vector<DashRun>& runs) {
  if (last - first + 1 < static_cast<std::size_t>(kLeastDashes)) return;
  DashRun run;
  if (readRow(pieces, first, last, run)) {
    runs.push_back(std::move(run));
    return;
  }
  std::vector<double> gaps;
  for (std::size_t k = first; k < last; ++k) gaps.push_back(pieces[k + 1].from - pieces[k].to);
  const double usual = median(gaps);
  std::size_t from = first;
  for (std::size_t k = first; k < last; ++k) {
    if (pieces[k + 1].from - pieces[k].to <= kMissingDashGap * usual) continue;
    if (k - from + 1 >= static_cast<std::size_t>(kLeastDashes) && readRow(pieces, from, k, run))
      runs.push_back(run);
    from = k + 1;
  }
  if (from > first && last - from + 1 >= static_cast<std::size_t>(kLeastDashes) &&
      readRow(pieces, from, last, run))
    runs.push_back(run);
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
