#include "layers/dashed_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>

#include "layers/dashed_circles.h"

namespace rl::layers {
namespace {

// Dashes of one line point the same way within this angle and lie this
// close to one line (px, at least; half the stroke's width when wider).
constexpr double kAngleTolerance = 2.0 * std::numbers::pi / 180.0;
constexpr double kOffsetTolerance = 1.0;
// The side of an offset bucket (px): no line's offset tolerance is wider.
constexpr double kOffsetBucket = 8.0;
// Dots of a dotted line lie at most this many pen widths apart.
constexpr double kFarthestDotInWidths = 12.0;

struct Dash {
  std::size_t index;
  double angle;     // of the line, in [0, π)
  double offset;    // of the line from the origin, along its normal
  double from, to;  // along the line
  double width;
};

double widthOf(const Entity& entity) {
  return std::visit([](const auto& e) { return e.width; }, entity);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

Vec2 directionOf(double angle) { return {std::cos(angle), std::sin(angle)}; }
double along(Vec2 p, Vec2 d) { return p.x * d.x + p.y * d.y; }
double across(Vec2 p, Vec2 d) { return p.y * d.x - p.x * d.y; }

double lineAngle(Vec2 a, Vec2 b) {
  double angle = std::atan2(b.y - a.y, b.x - a.x);
  if (angle < 0.0) angle += std::numbers::pi;
  if (angle >= std::numbers::pi) angle -= std::numbers::pi;
  return angle;
}

Dash dashOf(std::size_t index, const LineEntity& line) {
  const double angle = lineAngle(line.start, line.end);
  const Vec2 d = directionOf(angle);
  const double a = along(line.start, d), b = along(line.end, d);
  return {index, angle, across(line.start, d), std::min(a, b), std::max(a, b), line.width};
}

double offsetTolerance(double a, double b) {
  return std::min(std::max(kOffsetTolerance, 0.5 * std::max(a, b)), kOffsetBucket);
}

bool onOneLine(const Dash& a, const Dash& b) {
  double turn = std::fabs(a.angle - b.angle);
  turn = std::min(turn, std::numbers::pi - turn);
  if (turn > kAngleTolerance) return false;
  // Lines near π and near 0 point the same way but measure offsets oppositely.
  const bool flipped = std::fabs(a.angle - b.angle) > std::numbers::pi / 2;
  const double offset = flipped ? -b.offset : b.offset;
  return std::fabs(a.offset - offset) <= offsetTolerance(a.width, b.width);
}

// The entity's position along and across the reference line.
Dash measuredAlong(const Dash& reference, std::size_t index, const Entity& entity) {
  const Vec2 d = directionOf(reference.angle);
  if (const auto* point = std::get_if<PointEntity>(&entity)) {
    const double t = along(point->at, d);
    return {index, reference.angle, across(point->at, d), t, t, point->width};
  }
  const auto& line = std::get<LineEntity>(entity);
  const double a = along(line.start, d), b = along(line.end, d);
  return {index, reference.angle, across(line.start, d), std::min(a, b), std::max(a, b), line.width};
}

// Finds the lines of dashes: LINEs on one line, through buckets of
// direction and offset so that a sheet of many lines costs its neighbours
// only; then each POINT on one of them.
class LineBuckets {
 public:
  explicit LineBuckets(std::vector<Dash> dashes) : dashes_(std::move(dashes)) {
    for (std::size_t i = 0; i < dashes_.size(); ++i)
      buckets_[key(angleBucket(dashes_[i].angle), offsetBucket(dashes_[i].offset))].push_back(i);
  }
  const std::vector<Dash>& dashes() const { return dashes_; }
  // The dashes in the buckets around a line of this angle and offset.
  void nearLine(double angle, double offset, std::vector<std::size_t>& near) const {
    near.clear();
    for (int da = -1; da <= 1; ++da) {
      int a = angleBucket(angle) + da;
      // Past 0 or π the direction wraps round and the offset changes sign.
      const bool wraps = a < 0 || a >= kAngleBuckets;
      a = (a + kAngleBuckets) % kAngleBuckets;
      const std::int64_t o = offsetBucket(wraps ? -offset : offset);
      for (std::int64_t d = -1; d <= 1; ++d) {
        if (const auto found = buckets_.find(key(a, o + d)); found != buckets_.end())
          near.insert(near.end(), found->second.begin(), found->second.end());
      }
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
  }

 private:
  static constexpr int kAngleBuckets = static_cast<int>(std::numbers::pi / kAngleTolerance);
  static int angleBucket(double angle) {
    return std::min(kAngleBuckets - 1, static_cast<int>(angle / kAngleTolerance));
  }
  static std::int64_t offsetBucket(double offset) {
    return static_cast<std::int64_t>(std::floor(offset / kOffsetBucket));
  }
  static std::int64_t key(int a, std::int64_t o) { return (static_cast<std::int64_t>(a) << 40) + o; }
  std::vector<Dash> dashes_;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> buckets_;
};

// Every line of dashes as its members measured along its first one.
std::vector<std::vector<Dash>> linesOfDashes(const std::vector<Entity>& entities) {
  std::vector<Dash> dashes;
  std::vector<std::size_t> points;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (const auto* line = std::get_if<LineEntity>(&entities[i]); line && line->start != line->end)
      dashes.push_back(dashOf(i, *line));
    if (std::holds_alternative<PointEntity>(entities[i])) points.push_back(i);
  }
  const LineBuckets buckets(std::move(dashes));
  const std::vector<Dash>& all = buckets.dashes();
  std::vector<int> lineOf(all.size(), -1);
  std::vector<std::vector<Dash>> lines;
  std::vector<std::size_t> near;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (lineOf[i] >= 0) continue;
    lineOf[i] = static_cast<int>(lines.size());
    std::vector<Dash> members{all[i]};
    buckets.nearLine(all[i].angle, all[i].offset, near);
    for (const std::size_t j : near) {
      if (j <= i || lineOf[j] >= 0 || !onOneLine(all[i], all[j])) continue;
      lineOf[j] = lineOf[i];
      members.push_back(measuredAlong(all[i], all[j].index, entities[all[j].index]));
    }
    lines.push_back(std::move(members));
  }
  // A POINT joins the line it lies on, among those through the dashes near it.
  for (const std::size_t p : points) {
    const auto& point = std::get<PointEntity>(entities[p]);
    for (int a = 0; a * kAngleTolerance < std::numbers::pi; ++a) {
      const double angle = (a + 0.5) * kAngleTolerance;
      buckets.nearLine(angle, across(point.at, directionOf(angle)), near);
      const auto on = std::find_if(near.begin(), near.end(), [&](std::size_t j) {
        const std::vector<Dash>& line = lines[lineOf[j]];
        const Dash d = measuredAlong(line.front(), p, entities[p]);
        return std::fabs(d.offset - line.front().offset) <= offsetTolerance(line.front().width, point.width);
      });
      if (on != near.end()) {
        std::vector<Dash>& line = lines[lineOf[*on]];
        line.push_back(measuredAlong(line.front(), p, entities[p]));
        break;
      }
    }
  }
  return lines;
}

// The lines of dots alone: from each POINT not yet taken, the line to its
// nearest such neighbour, with every untaken POINT on it.
std::vector<std::vector<Dash>> linesOfDots(const std::vector<Entity>& entities,
                                           const std::vector<bool>& taken) {
  std::vector<std::size_t> points;
  for (std::size_t i = 0; i < entities.size(); ++i)
    if (!taken[i] && std::holds_alternative<PointEntity>(entities[i])) points.push_back(i);
  std::vector<bool> used(entities.size(), false);
  std::vector<std::vector<Dash>> lines;
  const auto at = [&](std::size_t i) { return std::get<PointEntity>(entities[i]).at; };
  for (const std::size_t p : points) {
    if (used[p]) continue;
    const double reach = kFarthestDotInWidths * std::max(1.0, widthOf(entities[p]));
    std::size_t nearest = p;
    double best = reach;
    for (const std::size_t q : points) {
      const double d = std::hypot(at(q).x - at(p).x, at(q).y - at(p).y);
      if (q != p && !used[q] && d > 0.0 && d <= best) {
        best = d;
        nearest = q;
      }
    }
    if (nearest == p) continue;
    const double angle = lineAngle(at(p), at(nearest));
    const Dash reference{p, angle, across(at(p), directionOf(angle)), 0, 0, widthOf(entities[p])};
    std::vector<Dash> line;
    for (const std::size_t q : points) {
      const Dash d = measuredAlong(reference, q, entities[q]);
      if (!used[q] && std::fabs(d.offset - reference.offset) <= offsetTolerance(reference.width, d.width))
        line.push_back(d);
    }
    for (const Dash& d : line) used[d.index] = true;
    lines.push_back(std::move(line));
  }
  return lines;
}

// The runs of a line of dashes, each as one LINE.
void joinLine(std::vector<Dash> line, std::vector<bool>& taken, std::vector<JoinedRun>& runs) {
  std::sort(line.begin(), line.end(), [](const Dash& a, const Dash& b) { return a.from < b.from; });
  std::vector<PathPiece> pieces;
  for (const Dash& d : line) pieces.push_back({d.from, d.to, d.width});
  for (const DashRun& run : dashRuns(pieces)) {
    const Dash& first = line[run.first];
    const Dash& last = line[run.last];
    const Vec2 d = directionOf(first.angle);
    const Vec2 n{-d.y, d.x};
    std::vector<double> offsets, widths;
    JoinedRun joined;
    for (std::size_t k = run.first; k <= run.last; ++k) {
      joined.members.push_back(line[k].index);
      taken[line[k].index] = true;
      offsets.push_back(line[k].offset);
      widths.push_back(line[k].width);
    }
    // The outer ends of the outer dashes, on the line through their middle.
    const double offset = median(offsets);
    const Vec2 start{first.from * d.x + offset * n.x, first.from * d.y + offset * n.y};
    const Vec2 end{last.to * d.x + offset * n.x, last.to * d.y + offset * n.y};
    joined.entity = LineEntity{start, end, median(widths)};
    joined.kind = run.kind;
    joined.pattern = run.pattern;
    runs.push_back(std::move(joined));
  }
}

// The line types of the runs: one a kind and pattern, named in order of
// first use.
std::vector<SheetLineType> nameLineTypes(const std::vector<JoinedRun>& runs, std::vector<int>& typeOf) {
  std::vector<SheetLineType> types;
  std::vector<int> members;
  for (const JoinedRun& run : runs) {
    int type = -1;
    for (std::size_t t = 0; t < types.size() && type < 0; ++t)
      if (types[t].kind == run.kind && samePattern(types[t].pattern, run.pattern)) type = static_cast<int>(t);
    if (type < 0) {
      const auto sameKind = std::count_if(types.begin(), types.end(),
                                          [&](const SheetLineType& t) { return t.kind == run.kind; });
      std::string name(lineKindName(run.kind));
      if (sameKind > 0) name += "-" + std::to_string(sameKind + 1);
      type = static_cast<int>(types.size());
      types.push_back({run.kind, name, run.pattern});
    }
    typeOf.push_back(type);
  }
  return types;
}

}  // namespace

JoinedDashes joinDashes(const std::vector<Entity>& entities) {
  std::vector<bool> taken(entities.size(), false);
  std::vector<JoinedRun> runs;
  for (std::vector<Dash>& line : linesOfDashes(entities)) joinLine(std::move(line), taken, runs);
  // Circles before the lines of dots alone: three dots of a circle lie on
  // one line within a pen's width.
  for (JoinedRun& run : dashedCircles(entities, taken)) runs.push_back(std::move(run));
  for (std::vector<Dash>& line : linesOfDots(entities, taken)) joinLine(std::move(line), taken, runs);

  JoinedDashes joined;
  std::vector<int> typeOfRun;
  joined.lineTypes = nameLineTypes(runs, typeOfRun);
  std::vector<int> runAt(entities.size(), -1);  // the run whose first member an entity is
  for (std::size_t r = 0; r < runs.size(); ++r)
    runAt[*std::min_element(runs[r].members.begin(), runs[r].members.end())] = static_cast<int>(r);
  for (std::size_t i = 0; i < entities.size(); ++i) {
    if (runAt[i] >= 0) {
      joined.entities.push_back(runs[runAt[i]].entity);
      joined.lineType.push_back(typeOfRun[runAt[i]]);
    } else if (!taken[i]) {
      joined.entities.push_back(entities[i]);
      joined.lineType.push_back(-1);
    }
  }
  return joined;
}

}  // namespace rl::layers
