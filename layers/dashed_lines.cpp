#include "layers/dashed_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "layers/dashed_circles.h"
#include "layers/piece_grid.h"

namespace rl::layers {
namespace {

// A piece lies on the line when its ends and middle are this close to it
// (px, at least; half the stroke's width when wider).
constexpr double kOnLine = 1.0;
// Neighbouring dashes lie at most this many dashes, or pen widths, apart.
constexpr double kReachInDashes = 3.0;
constexpr double kFarthestGap = 256.0;
constexpr double kReachInWidths = 16.0;

double widthOf(const Entity& entity) {
  return std::visit([](const auto& e) { return e.width; }, entity);
}

double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Line {
  Vec2 at;         // a point on it
  Vec2 direction;  // of unit length
};

// The line nearest the points (total least squares); nothing when they are
// all one point.
std::optional<Line> fitLine(const std::vector<Vec2>& points) {
  Vec2 mean;
  for (const Vec2& p : points) {
    mean.x += p.x / static_cast<double>(points.size());
    mean.y += p.y / static_cast<double>(points.size());
  }
  double xx = 0, xy = 0, yy = 0;
  for (const Vec2& p : points) {
    xx += (p.x - mean.x) * (p.x - mean.x);
    xy += (p.x - mean.x) * (p.y - mean.y);
    yy += (p.y - mean.y) * (p.y - mean.y);
  }
  if (xx + yy < 1e-12) return std::nullopt;
  const double angle = 0.5 * std::atan2(2 * xy, xx - yy);
  return Line{mean, {std::cos(angle), std::sin(angle)}};
}

double along(const Line& line, Vec2 p) {
  return (p.x - line.at.x) * line.direction.x + (p.y - line.at.y) * line.direction.y;
}
double across(const Line& line, Vec2 p) {
  return (p.y - line.at.y) * line.direction.x - (p.x - line.at.x) * line.direction.y;
}

// Start, middle and end of a LINE; of an ARC its ends and their middle (a
// short dash is sometimes traced as a small arc, its ends still on the
// line); a POINT three times; nothing for others.
std::optional<std::array<Vec2, 3>> samples(const Entity& entity) {
  if (const auto* line = std::get_if<LineEntity>(&entity); line && line->start != line->end)
    return std::array<Vec2, 3>{line->start,
                               Vec2{0.5 * (line->start.x + line->end.x), 0.5 * (line->start.y + line->end.y)},
                               line->end};
  if (const auto* arc = std::get_if<ArcEntity>(&entity)) {
    const auto at = [&](double t) {
      return Vec2{arc->centre.x + arc->radius * std::cos(t), arc->centre.y + arc->radius * std::sin(t)};
    };
    const Vec2 a = at(arc->startAngle), b = at(arc->startAngle + arc->sweep);
    return std::array<Vec2, 3>{a, Vec2{0.5 * (a.x + b.x), 0.5 * (a.y + b.y)}, b};
  }
  if (const auto* point = std::get_if<PointEntity>(&entity))
    return std::array<Vec2, 3>{point->at, point->at, point->at};
  return std::nullopt;
}

// The rows of dashes on straight lines among the LINEs and POINTs not yet
// taken: from each piece, the line through it and its neighbours, fitted
// again to every piece that lies on it; then its runs.
class LineSearch {
 public:
  LineSearch(const std::vector<Entity>& entities, std::vector<bool>& taken)
      : entities_(entities), taken_(taken) {
    for (std::size_t i = 0; i < entities.size(); ++i)
      if (!taken[i])
        if (const auto s = samples(entities[i])) {
          pieces_.push_back(i);
          samples_.push_back(*s);
        }
  }

  std::vector<JoinedRun> run() {
    grid_ = PieceGrid(samples_);
    std::vector<JoinedRun> runs;
    for (std::size_t k = 0; k < pieces_.size(); ++k) {
      if (taken_[pieces_[k]]) continue;
      if (const std::optional<Line> line = proposal(k)) joinOn(*line, runs);
    }
    return runs;
  }

 private:
  double lengthOf(std::size_t k) const { return distance(samples_[k][0], samples_[k][2]); }

  // The untaken piece whose nearer end lies nearest past a gap of k's, except one.
  std::optional<std::size_t> neighbour(std::size_t k, std::optional<std::size_t> except) const {
    // Gaps of dashed lines are short against a sheet: the search stays near.
    const double reach =
        std::min(kFarthestGap, std::max(kReachInDashes * lengthOf(k),
                                        kReachInWidths * std::max(1.0, widthOf(entities_[pieces_[k]]))));
    std::optional<std::size_t> best;
    double nearest = reach;
    std::vector<std::size_t> near = grid_.nearPoint(samples_[k][0], reach);
    const std::vector<std::size_t>& farEnd = grid_.nearPoint(samples_[k][2], reach);
    near.insert(near.end(), farEnd.begin(), farEnd.end());
    for (const std::size_t j : near) {
      if (j == k || j == except || taken_[pieces_[j]]) continue;
      double gap = reach + 1.0;
      for (const int a : {0, 2})
        for (const int b : {0, 2}) gap = std::min(gap, distance(samples_[k][a], samples_[j][b]));
      if (gap > 0.0 && gap <= nearest) {
        nearest = gap;
        best = j;
      }
    }
    return best;
  }

  std::optional<Line> proposal(std::size_t k) const {
    const std::optional<std::size_t> b = neighbour(k, std::nullopt);
    if (!b) return std::nullopt;
    std::vector<Vec2> points(samples_[k].begin(), samples_[k].end());
    points.insert(points.end(), samples_[*b].begin(), samples_[*b].end());
    return fitLine(points);
  }

  bool onLine(std::size_t k, const Line& line) const {
    const double tolerance = std::max(kOnLine, 0.5 * widthOf(entities_[pieces_[k]]));
    return std::all_of(samples_[k].begin(), samples_[k].end(),
                       [&](Vec2 p) { return std::fabs(across(line, p)) <= tolerance; });
  }

  std::vector<std::size_t> membersOf(const Line& line) const {
    std::vector<std::size_t> members;
    for (const std::size_t k : grid_.alongLine(line.at, line.direction))
      if (!taken_[pieces_[k]] && onLine(k, line)) members.push_back(k);
    std::sort(members.begin(), members.end());
    return members;
  }

  void joinOn(Line line, std::vector<JoinedRun>& runs) {
    std::vector<std::size_t> members = membersOf(line);
    // Fitted again to all that lie on it, then gathered again.
    for (int round = 0; round < 2 && members.size() >= static_cast<std::size_t>(kLeastDashes); ++round) {
      std::vector<Vec2> points;
      for (const std::size_t k : members) points.insert(points.end(), samples_[k].begin(), samples_[k].end());
      if (const std::optional<Line> refit = fitLine(points)) line = *refit;
      members = membersOf(line);
    }
    if (members.size() < static_cast<std::size_t>(kLeastDashes)) return;
    struct Placed {
      std::size_t k;
      double from, to;
    };
    std::vector<Placed> placed;
    for (const std::size_t k : members) {
      const double a = along(line, samples_[k][0]), b = along(line, samples_[k][2]);
      placed.push_back({k, std::min(a, b), std::max(a, b)});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.from < b.from; });
    std::vector<PathPiece> path;
    for (const Placed& p : placed) path.push_back({p.from, p.to, widthOf(entities_[pieces_[p.k]])});
    for (const DashRun& run : dashRuns(path)) {
      JoinedRun joined;
      std::vector<double> widths;
      for (std::size_t i = run.first; i <= run.last; ++i) {
        joined.members.push_back(pieces_[placed[i].k]);
        taken_[pieces_[placed[i].k]] = true;
        widths.push_back(widthOf(entities_[pieces_[placed[i].k]]));
      }
      std::sort(widths.begin(), widths.end());
      const auto on = [&](double t) {
        return Vec2{line.at.x + t * line.direction.x, line.at.y + t * line.direction.y};
      };
      // The outer ends of the outer dashes, on the line fitted to them all.
      joined.entity =
          LineEntity{on(placed[run.first].from), on(placed[run.last].to), widths[widths.size() / 2]};
      joined.kind = run.kind;
      joined.pattern = run.pattern;
      runs.push_back(std::move(joined));
    }
  }

  const std::vector<Entity>& entities_;
  std::vector<bool>& taken_;
  std::vector<std::size_t> pieces_;
  mutable PieceGrid grid_{{}};
  std::vector<std::array<Vec2, 3>> samples_;
};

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
  // Circles first: three dots or dashes of a circle lie on one line within a
  // pen's width, while a straight row bends too little to be a circle's.
  std::vector<JoinedRun> runs = dashedCircles(entities, taken);
  for (JoinedRun& run : LineSearch(entities, taken).run()) runs.push_back(std::move(run));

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
