#include "layers/dashed_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>

namespace rl::layers {
namespace {

// Dashes of one line point the same way within this angle and lie this
// close to one line (px, at least; half the stroke's width when wider).
constexpr double kAngleTolerance = 2.0 * std::numbers::pi / 180.0;
constexpr double kOffsetTolerance = 1.0;
// A gap longer than this many dashes ends a line.
constexpr double kLongestGapInDashes = 3.0;
// The side of an offset bucket (px): no line's offset tolerance is wider.
constexpr double kOffsetBucket = 8.0;

struct Dash {
  std::size_t index;
  double angle;     // of the line, in [0, π)
  double offset;    // of the line from the origin, along its normal
  double from, to;  // along the line
  double width;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

bool regular(const std::vector<double>& values, double middle) {
  return std::all_of(values.begin(), values.end(),
                     [&](double v) { return std::fabs(v - middle) <= kDashTolerance * middle; });
}

Dash dashOf(std::size_t index, const LineEntity& line) {
  double angle = std::atan2(line.end.y - line.start.y, line.end.x - line.start.x);
  if (angle < 0.0) angle += std::numbers::pi;
  if (angle >= std::numbers::pi) angle -= std::numbers::pi;
  const double dx = std::cos(angle), dy = std::sin(angle);
  const double a = line.start.x * dx + line.start.y * dy;
  const double b = line.end.x * dx + line.end.y * dy;
  return {index, angle, line.start.y * dx - line.start.x * dy, std::min(a, b), std::max(a, b), line.width};
}

bool onOneLine(const Dash& a, const Dash& b) {
  double turn = std::fabs(a.angle - b.angle);
  turn = std::min(turn, std::numbers::pi - turn);
  if (turn > kAngleTolerance) return false;
  // Lines near π and near 0 point the same way but measure offsets oppositely.
  const bool flipped = std::fabs(a.angle - b.angle) > std::numbers::pi / 2;
  const double offset = flipped ? -b.offset : b.offset;
  const double tolerance = std::max(kOffsetTolerance, 0.5 * std::max(a.width, b.width));
  return std::fabs(a.offset - offset) <= std::min(tolerance, kOffsetBucket);
}

}  // namespace

JoinedDashes joinDashes(const std::vector<Entity>& entities) {
  std::vector<Dash> dashes;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (const auto* line = std::get_if<LineEntity>(&entities[i]); line && line->start != line->end)
      dashes.push_back(dashOf(i, *line));
  }
  // Lines: the dashes on one line with the first as the reference. Dashes
  // are found through buckets of direction and offset, so that a sheet of
  // many lines costs its neighbours only.
  const int angleBuckets = static_cast<int>(std::numbers::pi / kAngleTolerance);
  const auto angleBucket = [&](double angle) {
    return std::min(angleBuckets - 1, static_cast<int>(angle / kAngleTolerance));
  };
  const auto offsetBucket = [](double offset) {
    return static_cast<std::int64_t>(std::floor(offset / kOffsetBucket));
  };
  const auto key = [](int a, std::int64_t o) { return (static_cast<std::int64_t>(a) << 40) + o; };
  std::unordered_map<std::int64_t, std::vector<std::size_t>> buckets;
  for (std::size_t i = 0; i < dashes.size(); ++i)
    buckets[key(angleBucket(dashes[i].angle), offsetBucket(dashes[i].offset))].push_back(i);
  std::vector<int> lineOf(dashes.size(), -1);
  std::vector<std::vector<Dash>> lines;
  std::vector<std::size_t> near;
  for (std::size_t i = 0; i < dashes.size(); ++i) {
    if (lineOf[i] >= 0) continue;
    lineOf[i] = static_cast<int>(lines.size());
    std::vector<Dash> members{dashes[i]};
    near.clear();
    for (int da = -1; da <= 1; ++da) {
      int a = angleBucket(dashes[i].angle) + da;
      // Past 0 or π the direction wraps round and the offset changes sign.
      const bool wraps = a < 0 || a >= angleBuckets;
      a = (a + angleBuckets) % angleBuckets;
      const std::int64_t o = offsetBucket(wraps ? -dashes[i].offset : dashes[i].offset);
      for (std::int64_t d = -1; d <= 1; ++d) {
        if (const auto found = buckets.find(key(a, o + d)); found != buckets.end())
          near.insert(near.end(), found->second.begin(), found->second.end());
      }
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    for (const std::size_t j : near) {
      if (j <= i || lineOf[j] >= 0 || !onOneLine(dashes[i], dashes[j])) continue;
      lineOf[j] = lineOf[i];
      Dash d = dashes[j];
      if (std::fabs(dashes[i].angle - d.angle) > std::numbers::pi / 2) {
        // Measured along the reference's direction.
        const double dx = std::cos(dashes[i].angle), dy = std::sin(dashes[i].angle);
        const auto& line = std::get<LineEntity>(entities[d.index]);
        const double a = line.start.x * dx + line.start.y * dy, b = line.end.x * dx + line.end.y * dy;
        d.from = std::min(a, b);
        d.to = std::max(a, b);
      }
      members.push_back(d);
    }
    lines.push_back(std::move(members));
  }

  JoinedDashes joined;
  std::vector<int> joinedInto(entities.size(), -1);  // -1 kept, -2 dropped, else the run's first
  std::vector<LineEntity> runsLines;
  std::vector<double> dashLengths, gapLengths;
  for (std::vector<Dash>& line : lines) {
    std::sort(line.begin(), line.end(), [](const Dash& a, const Dash& b) { return a.from < b.from; });
    for (std::size_t first = 0; first < line.size();) {
      // A run: dashes whose gaps stay short against their length.
      std::size_t last = first;
      while (last + 1 < line.size()) {
        const double gap = line[last + 1].from - line[last].to;
        const double dash = line[last].to - line[last].from;
        if (gap <= 0.0 || gap > kLongestGapInDashes * dash) break;
        ++last;
      }
      const std::size_t count = last - first + 1;
      if (count >= static_cast<std::size_t>(kLeastDashes)) {
        std::vector<double> lengths, gaps, widths;
        for (std::size_t k = first; k <= last; ++k) {
          lengths.push_back(line[k].to - line[k].from);
          widths.push_back(line[k].width);
          if (k > first) gaps.push_back(line[k].from - line[k - 1].to);
        }
        const double dash = median(lengths), gap = median(gaps);
        if (regular(lengths, dash) && regular(gaps, gap)) {
          const auto& a = std::get<LineEntity>(entities[line[first].index]);
          const auto& b = std::get<LineEntity>(entities[line[last].index]);
          // The run's ends: the outer ends of its outer dashes.
          const double dx = std::cos(line[first].angle), dy = std::sin(line[first].angle);
          const auto along = [&](Vec2 p) { return p.x * dx + p.y * dy; };
          const Vec2 start = along(a.start) < along(a.end) ? a.start : a.end;
          const Vec2 end = along(b.start) > along(b.end) ? b.start : b.end;
          std::size_t head = entities.size();
          for (std::size_t k = first; k <= last; ++k) head = std::min(head, line[k].index);
          for (std::size_t k = first; k <= last; ++k) joinedInto[line[k].index] = -2;
          joinedInto[head] = static_cast<int>(runsLines.size());
          runsLines.push_back({start, end, median(widths)});
          dashLengths.push_back(dash);
          gapLengths.push_back(gap);
        }
      }
      first = last + 1;
    }
  }
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (joinedInto[i] == -2) continue;
    const bool dashed = joinedInto[i] >= 0;
    joined.entities.push_back(dashed ? Entity(runsLines[joinedInto[i]]) : entities[i]);
    joined.dashed.push_back(dashed);
  }
  if (!runsLines.empty()) joined.pattern = DashPattern{median(dashLengths), median(gapLengths)};
  return joined;
}

}  // namespace rl::layers
