#include "layers/colour_layers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

#include "geometry/flatten.h"

namespace rl::layers {
namespace {

// Crossings are found on a grid of cells this wide (px).
constexpr double kCell = 8.0;
constexpr double kPathTolerance = 0.25;
constexpr int kNoOwner = -1;
constexpr int kShared = -2;

double widthOf(const Entity& entity) {
  return std::visit([](const auto& e) { return e.width; }, entity);
}

// The entity's centre line as a chain of points.
std::vector<Vec2> pathOf(const Entity& entity) {
  return std::visit(
      [](const auto& e) -> std::vector<Vec2> {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, LineEntity>) {
          return {e.start, e.end};
        } else if constexpr (std::is_same_v<T, ArcEntity>) {
          return arcPoints(e.centre, e.radius, e.startAngle, e.sweep, kPathTolerance);
        } else if constexpr (std::is_same_v<T, CircleEntity>) {
          std::vector<Vec2> half = arcPoints(e.centre, e.radius, 0.0, std::numbers::pi, kPathTolerance);
          const std::vector<Vec2> other =
              arcPoints(e.centre, e.radius, std::numbers::pi, std::numbers::pi, kPathTolerance);
          half.insert(half.end(), other.begin() + 1, other.end());
          return half;
        } else if constexpr (std::is_same_v<T, PolylineEntity>) {
          std::vector<Vec2> points;
          const std::size_t n = e.vertices.size();
          const std::size_t stretches = e.closed ? n : n - 1;
          for (std::size_t i = 0; i < stretches; ++i) {
            const PolylineVertex& v = e.vertices[i];
            if (v.bulge == 0.0) {
              points.push_back(v.at);
            } else {
              appendBulgeArc(v.at, e.vertices[(i + 1) % n].at, v.bulge, kPathTolerance, points);
            }
          }
          points.push_back(e.closed ? e.vertices.front().at : e.vertices.back().at);
          return points;
        } else {
          return {e.at};
        }
      },
      entity);
}

// Calls take(point) every step along the path, from its first point.
template <typename Take>
void walk(const std::vector<Vec2>& path, Take take) {
  take(path.front());
  double carried = 0.0;  // length walked since the last point taken
  for (std::size_t i = 1; i < path.size(); ++i) {
    const Vec2 a = path[i - 1], b = path[i];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    double at = kColourStep - carried;
    for (; at <= length; at += kColourStep) {
      const double t = at / length;
      take(Vec2{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
    carried = length - (at - kColourStep);
  }
}

// Which entity's stroke reaches each cell: one, none or several.
class CrossingGrid {
 public:
  explicit CrossingGrid(const std::vector<std::vector<Vec2>>& paths) {
    double left = std::numeric_limits<double>::infinity(), top = left;
    double right = -left, bottom = -left;
    for (const auto& path : paths) {
      for (const Vec2& p : path) {
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
      }
    }
    if (left > right) return;
    // Room for the widest reach beyond the paths' bounds.
    left_ = left - 4 * kCell;
    top_ = top - 4 * kCell;
    columns_ = static_cast<std::int64_t>((right - left_) / kCell) + 5;
    rows_ = static_cast<std::int64_t>((bottom - top_) / kCell) + 5;
    owner_.assign(static_cast<std::size_t>(columns_ * rows_), kNoOwner);
  }

  // The stroke of entity e reaches reach px around p (clipped to the grid).
  void mark(Vec2 p, double reach, int e) {
    const std::int64_t c0 = column(p.x - reach), c1 = column(p.x + reach);
    const std::int64_t r0 = row(p.y - reach), r1 = row(p.y + reach);
    for (std::int64_t r = r0; r <= r1; ++r) {
      for (std::int64_t c = c0; c <= c1; ++c) {
        int& owner = owner_[static_cast<std::size_t>(r * columns_ + c)];
        if (owner == kNoOwner) {
          owner = e;
        } else if (owner != e) {
          owner = kShared;
        }
      }
    }
  }
  bool alone(Vec2 p, int e) const {
    return owner_[static_cast<std::size_t>(row(p.y) * columns_ + column(p.x))] == e;
  }

 private:
  std::int64_t column(double x) const {
    return std::clamp<std::int64_t>(static_cast<std::int64_t>((x - left_) / kCell), 0, columns_ - 1);
  }
  std::int64_t row(double y) const {
    return std::clamp<std::int64_t>(static_cast<std::int64_t>((y - top_) / kCell), 0, rows_ - 1);
  }
  double left_ = 0.0, top_ = 0.0;
  std::int64_t columns_ = 1, rows_ = 1;
  std::vector<int> owner_{kNoOwner};
};

// The class most votes went to, the heavier on a tie; -1 without votes.
int majority(const std::vector<std::int64_t>& votes) {
  const auto most = std::max_element(votes.begin(), votes.end());
  return *most > 0 ? static_cast<int>(most - votes.begin()) : -1;
}

}  // namespace

std::vector<int> entityColours(const std::vector<Entity>& entities, const InkColours& ink,
                               const SheetColours& colours) {
  if (colours.classes.empty()) return std::vector<int>(entities.size(), -1);
  std::vector<std::vector<Vec2>> paths;
  paths.reserve(entities.size());
  for (const Entity& entity : entities) paths.push_back(pathOf(entity));
  CrossingGrid grid(paths);
  for (std::size_t e = 0; e < entities.size(); ++e) {
    const double reach = 0.5 * widthOf(entities[e]) + 2.0;
    walk(paths[e], [&](Vec2 p) { grid.mark(p, reach, static_cast<int>(e)); });
  }
  std::vector<int> classes;
  classes.reserve(entities.size());
  const std::size_t n = colours.classes.size();
  for (std::size_t e = 0; e < entities.size(); ++e) {
    const double radius = std::max(1.5, 0.5 * widthOf(entities[e]) + 1.0);
    std::vector<std::int64_t> alone(n, 0), all(n, 0);
    walk(paths[e], [&](Vec2 p) {
      const std::optional<ColourBin> bin = ink.binNear(p, radius);
      if (!bin) return;
      const int c = colours.ofBin[*bin];
      ++all[c];
      if (grid.alone(p, static_cast<int>(e))) ++alone[c];
    });
    int c = majority(alone);
    if (c < 0) c = majority(all);
    classes.push_back(c < 0 ? 0 : c);
  }
  return classes;
}

SheetLayers colourLayers(const std::vector<int>& ofEntity, const SheetColours& colours, bool withText) {
  // Indexed by class + 1: "0" first, then the classes, heaviest first.
  const std::size_t n = colours.classes.size() + 1;
  std::vector<bool> used(n, false);
  for (const int c : ofEntity) used[c + 1] = true;
  SheetLayers layers;
  std::vector<int> layerOf(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    if (!used[i]) continue;
    layerOf[i] = static_cast<int>(layers.table.size());
    if (i == 0) {
      layers.table.push_back({"0", 7});
    } else {
      layers.table.push_back({colours.classes[i - 1].name, colours.classes[i - 1].aci});
    }
  }
  layers.ofEntity.reserve(ofEntity.size());
  for (const int c : ofEntity) layers.ofEntity.push_back(layerOf[c + 1]);
  if (withText) {
    layers.text = static_cast<int>(layers.table.size());
    layers.table.push_back({"TEXT", 7});
  }
  return layers;
}

SheetLayers penColourLayers(const SheetLayers& pens, const std::vector<int>& ofEntity,
                            const SheetColours& colours) {
  SheetLayers layers;
  std::map<std::string, int> byName;
  const auto layerOf = [&](const std::string& name, int colour) {
    const auto [at, added] = byName.try_emplace(name, static_cast<int>(layers.table.size()));
    if (added) layers.table.push_back({name, colour});
    return at->second;
  };
  for (std::size_t e = 0; e < ofEntity.size(); ++e) {
    const DxfLayer& pen = pens.table[pens.ofEntity[e]];
    const int c = ofEntity[e];
    if (c < 0) {
      layers.ofEntity.push_back(layerOf(pen.name, pen.colour));
      continue;
    }
    const ColourClass& ink = colours.classes[c];
    layers.ofEntity.push_back(layerOf(pen.name == "0" ? ink.name : ink.name + "-" + pen.name, ink.aci));
  }
  if (pens.text >= 0) layers.text = layerOf(pens.table[pens.text].name, pens.table[pens.text].colour);
  return layers;
}

}  // namespace rl::layers
