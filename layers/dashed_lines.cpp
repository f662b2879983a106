#include "layers/dashed_lines.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "layers/dash_fits.h"
#include "layers/dash_pieces.h"
#include "layers/dashed_circles.h"

namespace rl::layers {
namespace {

// A piece lies on the line when its ends and middle are this close to it
// (px, at least; half the stroke's width when wider).
constexpr double kOnLine = 1.0;
// Neighbouring dashes lie at most this many dashes, or pen widths, apart.
constexpr double kReachInDashes = 3.0;
constexpr double kFarthestGap = 256.0;
constexpr double kReachInWidths = 16.0;

// The rows of dashes on straight lines among the LINEs and POINTs not yet
// taken: from each piece, the line through it and its neighbours, fitted
// again to every piece that lies on it; then its runs.
class LineSearch {
 public:
  LineSearch(const std::vector<Entity>& entities, std::vector<bool>& taken)
      : pieces_(entities, taken, ArcMiddle::Chord, {kReachInDashes, kReachInWidths, kFarthestGap, true}) {}

  std::vector<JoinedRun> run() {
    std::vector<JoinedRun> runs;
    for (std::size_t k = 0; k < pieces_.size(); ++k) {
      if (pieces_.taken(k)) continue;
      if (const std::optional<Line> line = proposal(k)) joinOn(*line, runs);
    }
    return runs;
  }

 private:
  std::optional<Line> proposal(std::size_t k) const {
    const std::optional<std::size_t> b = pieces_.neighbour(k, std::nullopt);
    if (!b) return std::nullopt;
    return fitLine(pieces_.points({k, *b}));
  }

  bool onLine(std::size_t k, const Line& line) const {
    const double tolerance = std::max(kOnLine, 0.5 * pieces_.widthOf(k));
    return std::all_of(pieces_.samples(k).begin(), pieces_.samples(k).end(),
                       [&](Vec2 p) { return std::fabs(across(line, p)) <= tolerance; });
  }

  std::vector<std::size_t> membersOf(const Line& line) const {
    std::vector<std::size_t> members;
    for (const std::size_t k : pieces_.grid().alongLine(line.at, line.direction))
      if (!pieces_.taken(k) && onLine(k, line)) members.push_back(k);
    std::sort(members.begin(), members.end());
    return members;
  }

  void joinOn(Line line, std::vector<JoinedRun>& runs) {
    std::vector<std::size_t> members = membersOf(line);
    // Fitted again to all that lie on it, then gathered again.
    for (int round = 0; round < 2 && members.size() >= static_cast<std::size_t>(kLeastDashes); ++round) {
      if (const std::optional<Line> refit = fitLine(pieces_.points(members))) line = *refit;
      members = membersOf(line);
    }
    if (members.size() < static_cast<std::size_t>(kLeastDashes)) return;
    struct Placed {
      std::size_t k;
      double from, to;
    };
    std::vector<Placed> placed;
    for (const std::size_t k : members) {
      const double a = along(line, pieces_.samples(k)[0]), b = along(line, pieces_.samples(k)[2]);
      placed.push_back({k, std::min(a, b), std::max(a, b)});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.from < b.from; });
    std::vector<PathPiece> path;
    for (const Placed& p : placed) path.push_back({p.from, p.to, pieces_.widthOf(p.k)});
    for (const DashRun& run : dashRuns(path)) {
      JoinedRun joined;
      std::vector<double> widths;
      for (std::size_t i = run.first; i <= run.last; ++i) {
        joined.members.push_back(pieces_.entityOf(placed[i].k));
        pieces_.take(placed[i].k);
        widths.push_back(pieces_.widthOf(placed[i].k));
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

  DashPieces pieces_;
};

// The line types of the runs: one a kind and pattern, named in order of
// first use.
std::vector<SheetLineType> nameLineTypes(const std::vector<JoinedRun>& runs, std::vector<int>& typeOf) {
  std::vector<SheetLineType> types;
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
