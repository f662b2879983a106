#include "layers/dash_pieces.h"

#include <algorithm>
#include <cmath>

namespace rl::layers {
namespace {

std::optional<std::array<Vec2, 3>> samplesOf(const Entity& entity, ArcMiddle middle) {
  if (const auto* line = std::get_if<LineEntity>(&entity); line && line->start != line->end)
    return std::array<Vec2, 3>{line->start,
                               Vec2{0.5 * (line->start.x + line->end.x), 0.5 * (line->start.y + line->end.y)},
                               line->end};
  if (const auto* arc = std::get_if<ArcEntity>(&entity)) {
    const auto at = [&](double t) {
      return Vec2{arc->centre.x + arc->radius * std::cos(t), arc->centre.y + arc->radius * std::sin(t)};
    };
    const Vec2 a = at(arc->startAngle), b = at(arc->startAngle + arc->sweep);
    const Vec2 m = middle == ArcMiddle::Arc ? at(arc->startAngle + 0.5 * arc->sweep)
                                            : Vec2{0.5 * (a.x + b.x), 0.5 * (a.y + b.y)};
    return std::array<Vec2, 3>{a, m, b};
  }
  if (const auto* point = std::get_if<PointEntity>(&entity))
    return std::array<Vec2, 3>{point->at, point->at, point->at};
  return std::nullopt;
}

}  // namespace

DashPieces::DashPieces(const std::vector<Entity>& entities, std::vector<bool>& taken, ArcMiddle middle,
                       NeighbourReach reach)
    : entities_(entities), taken_(taken), reach_(reach) {
  for (std::size_t i = 0; i < entities.size(); ++i)
    if (!taken[i])
      if (const auto s = samplesOf(entities[i], middle)) {
        pieces_.push_back(i);
        samples_.push_back(*s);
      }
  grid_ = PieceGrid(samples_);
}

double DashPieces::widthOf(std::size_t k) const {
  return std::visit([](const auto& e) { return e.width; }, entities_[pieces_[k]]);
}

std::vector<Vec2> DashPieces::points(const std::vector<std::size_t>& ks) const {
  std::vector<Vec2> points;
  for (const std::size_t k : ks) points.insert(points.end(), samples_[k].begin(), samples_[k].end());
  return points;
}

double DashPieces::lengthOf(std::size_t k) const { return distance(samples_[k][0], samples_[k][2]); }

std::optional<std::size_t> DashPieces::neighbour(std::size_t k, std::optional<std::size_t> except) const {
  // Gaps of dashed lines are short against a sheet: the search stays near.
  const double width = reach_.leastWidthOne ? std::max(1.0, widthOf(k)) : widthOf(k);
  const double reach =
      std::min(reach_.farthest, std::max(reach_.inDashes * lengthOf(k), reach_.inWidths * width));
  std::optional<std::size_t> best;
  double nearest = reach;
  std::vector<std::size_t> near = grid_.nearPoint(samples_[k][0], reach);
  const std::vector<std::size_t>& farEnd = grid_.nearPoint(samples_[k][2], reach);
  near.insert(near.end(), farEnd.begin(), farEnd.end());
  for (const std::size_t j : near) {
    if (j == k || j == except || taken(j)) continue;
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

}  // namespace rl::layers
