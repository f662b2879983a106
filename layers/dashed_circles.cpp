#include "layers/dashed_circles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "layers/dash_fits.h"
#include "layers/dash_pieces.h"

namespace rl::layers {
namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;
// A piece lies on the circle when its points are this close to it (px, at
// least; half the stroke's width when wider).
constexpr double kOnCircle = 1.5;
// Neighbouring dashes lie at most this many dashes, or pen widths, apart.
constexpr double kReachInDashes = 3.0;
constexpr double kFarthestGap = 256.0;
constexpr double kReachInWidths = 12.0;
// A circle's dashes are short against it: each spans at most this angle.
constexpr double kLongestDashAngle = std::numbers::pi / 3.0;

// A run on a circle bends at least this far (px) off the chord of its ends.
constexpr double kLeastBend = 2.0;

double angleOf(Vec2 p, const Circle& c) {
  const double t = std::atan2(p.y - c.centre.y, p.x - c.centre.x);
  return t < 0.0 ? t + kTurn : t;
}

class CircleSearch {
 public:
  CircleSearch(const std::vector<Entity>& entities, std::vector<bool>& taken)
      : pieces_(entities, taken, ArcMiddle::Arc, {kReachInDashes, kReachInWidths, kFarthestGap, false}) {}

  std::vector<JoinedRun> run() {
    std::vector<JoinedRun> runs;
    for (std::size_t k = 0; k < pieces_.size(); ++k) {
      if (pieces_.taken(k)) continue;
      const std::optional<Circle> circle = proposal(k);
      if (circle) joinOn(*circle, runs);
    }
    return runs;
  }

 private:
  // The circle through a piece and its neighbours on either side.
  std::optional<Circle> proposal(std::size_t k) const {
    const std::optional<std::size_t> b = pieces_.neighbour(k, std::nullopt);
    if (!b) return std::nullopt;
    std::vector<std::size_t> around{k, *b};
    if (const std::optional<std::size_t> c = pieces_.neighbour(k, b)) around.push_back(*c);
    if (const std::optional<std::size_t> c = pieces_.neighbour(*b, k)) around.push_back(*c);
    return fitCircle(pieces_.points(around));
  }

  bool onCircle(std::size_t k, const Circle& c) const {
    const double tolerance = std::max(kOnCircle, 0.5 * pieces_.widthOf(k));
    for (const Vec2& p : pieces_.samples(k))
      if (std::fabs(distance(p, c.centre) - c.radius) > tolerance) return false;
    return pieces_.lengthOf(k) <= 2.0 * c.radius * std::sin(0.5 * kLongestDashAngle);
  }

  // Whether the pieces lie on one straight line as closely as on the circle:
  // a large circle fits a straight row of dashes too.
  bool straight(const std::vector<std::size_t>& members) const {
    const std::vector<Vec2> points = pieces_.points(members);
    const std::optional<Line> line = fitLine(points);
    if (!line) return true;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const double off = across(*line, points[i]);
      const double tolerance = std::max(kOnCircle, 0.5 * pieces_.widthOf(members[i / 3]));
      if (std::fabs(off) > tolerance) return false;
    }
    return true;
  }

  std::vector<std::size_t> membersOf(const Circle& c) const {
    std::vector<std::size_t> members;
    for (const std::size_t k : pieces_.grid().alongCircle(c.centre, c.radius))
      if (!pieces_.taken(k) && onCircle(k, c)) members.push_back(k);
    std::sort(members.begin(), members.end());
    return members;
  }

  void joinOn(Circle circle, std::vector<JoinedRun>& runs) {
    std::vector<std::size_t> members = membersOf(circle);
    if (members.size() < static_cast<std::size_t>(kLeastDashes)) return;
    // Fitted again to all that lie on it, then gathered again.
    if (const std::optional<Circle> refit = fitCircle(pieces_.points(members))) circle = *refit;
    members = membersOf(circle);
    if (members.size() < static_cast<std::size_t>(kLeastDashes)) return;

    struct Placed {
      std::size_t k;
      double from, to;  // angles, counter-clockwise on the sheet's axes
    };
    std::vector<Placed> placed;
    for (const std::size_t k : members) {
      double from = angleOf(pieces_.samples(k)[0], circle);
      double span = std::remainder(angleOf(pieces_.samples(k)[2], circle) - from, kTurn);
      if (span < 0.0) {
        from = std::fmod(from + span + kTurn, kTurn);
        span = -span;
      }
      placed.push_back({k, from, from + span});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.from < b.from; });
    // Begun after the widest gap, so that no row of dashes is cut at angle 0.
    const std::size_t n = placed.size();
    std::size_t widest = 0;
    double widestGap = -kTurn;
    for (std::size_t i = 0; i < n; ++i) {
      const double next = i + 1 < n ? placed[i + 1].from : placed[0].from + kTurn;
      if (next - placed[i].to > widestGap) {
        widestGap = next - placed[i].to;
        widest = (i + 1) % n;
      }
    }
    std::rotate(placed.begin(), placed.begin() + static_cast<std::ptrdiff_t>(widest), placed.end());
    for (std::size_t i = 1; i < n; ++i)
      while (placed[i].from < placed[i - 1].from) {
        placed[i].from += kTurn;
        placed[i].to += kTurn;
      }
    std::vector<PathPiece> path;
    for (const Placed& p : placed)
      path.push_back({p.from * circle.radius, p.to * circle.radius, pieces_.widthOf(p.k)});
    for (const DashRun& run : dashRuns(path)) {
      // A run that bends less than this off its chord, or lies on a straight
      // line as closely as on the circle, is a straight one.
      const double sweep = placed[run.last].to - placed[run.first].from;
      if (circle.radius * (1.0 - std::cos(0.5 * std::min(sweep, std::numbers::pi))) < kLeastBend) continue;
      std::vector<std::size_t> inRun;
      for (std::size_t i = run.first; i <= run.last; ++i) inRun.push_back(placed[i].k);
      if (straight(inRun)) continue;
      JoinedRun joined;
      std::vector<double> widths;
      // All round when the gap across the start is one more of the pattern's
      // and at most the short pieces at either end lie outside the run.
      const double gap = -run.pattern[1];
      const bool round = run.last - run.first + 1 + 2 >= n && std::fabs(widestGap * circle.radius - gap) <=
                                                                  std::max(kDashTolerance * gap, kDashSlack);
      const std::size_t first = round ? 0 : run.first, last = round ? n - 1 : run.last;
      for (std::size_t i = first; i <= last; ++i) {
        joined.members.push_back(pieces_.entityOf(placed[i].k));
        pieces_.take(placed[i].k);
        widths.push_back(pieces_.widthOf(placed[i].k));
      }
      std::sort(widths.begin(), widths.end());
      const double width = widths[widths.size() / 2];
      if (round) {
        joined.entity = CircleEntity{circle.centre, circle.radius, width};
      } else {
        joined.entity = ArcEntity{circle.centre, circle.radius, std::fmod(placed[run.first].from, kTurn),
                                  placed[run.last].to - placed[run.first].from, width};
      }
      joined.kind = run.kind;
      joined.pattern = run.pattern;
      runs.push_back(std::move(joined));
    }
  }

  DashPieces pieces_;
};

}  // namespace

std::vector<JoinedRun> dashedCircles(const std::vector<Entity>& entities, std::vector<bool>& taken) {
  return CircleSearch(entities, taken).run();
}

}  // namespace rl::layers
