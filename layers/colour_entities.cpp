#include "layers/colour_entities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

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

// Stretch i of a polyline, from vertex i to the next, as a chain of points.
std::vector<Vec2> stretchPath(const PolylineEntity& e, std::size_t i) {
  const std::size_t n = e.vertices.size();
  const PolylineVertex& v = e.vertices[i];
  const Vec2 next = e.vertices[(i + 1) % n].at;
  std::vector<Vec2> points;
  if (v.bulge == 0.0) {
    points.push_back(v.at);
  } else {
    appendBulgeArc(v.at, next, v.bulge, kPathTolerance, points);
  }
  points.push_back(next);
  return points;
}

std::size_t stretchCount(const PolylineEntity& e) {
  return e.closed ? e.vertices.size() : e.vertices.size() - 1;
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

// The classes read along a path: all of them, and those away from crossings.
struct Votes {
  std::vector<std::int64_t> alone, all;
  explicit Votes(std::size_t classes) : alone(classes, 0), all(classes, 0) {}
  int winner() const {
    const int c = majority(alone);
    return c >= 0 ? c : majority(all);
  }
  // The winner when it holds kLeastPieceShare of the votes that decide; -1 otherwise.
  int clearWinner() const {
    const std::vector<std::int64_t>& deciding = majority(alone) >= 0 ? alone : all;
    const int c = majority(deciding);
    const auto total =
        static_cast<double>(std::accumulate(deciding.begin(), deciding.end(), std::int64_t{0}));
    return c >= 0 && static_cast<double>(deciding[c]) >= kLeastPieceShare * total ? c : -1;
  }
  std::int64_t count() const { return std::accumulate(all.begin(), all.end(), std::int64_t{0}); }
  void add(const Votes& other) {
    for (std::size_t c = 0; c < all.size(); ++c) {
      alone[c] += other.alone[c];
      all[c] += other.all[c];
    }
  }
};

class Reader {
 public:
  Reader(const InkColours& ink, const SheetColours& colours, const CrossingGrid& grid)
      : ink_(ink), colours_(colours), grid_(grid) {}
  Votes read(const std::vector<Vec2>& path, int e, double width) const {
    const double radius = std::max(1.5, 0.5 * width + 1.0);
    Votes votes(colours_.classes.size());
    walk(path, [&](Vec2 p) {
      const std::optional<ColourBin> bin = ink_.binNear(p, radius);
      if (!bin) return;
      const int c = colours_.ofBin[*bin];
      ++votes.all[c];
      if (grid_.alone(p, e)) ++votes.alone[c];
    });
    return votes;
  }

 private:
  const InkColours& ink_;
  const SheetColours& colours_;
  const CrossingGrid& grid_;
};

// Consecutive stretches [first, first + count) of one class, indices taken round a closed polyline.
struct Piece {
  std::size_t first;
  std::size_t count;
  int colour;
  std::int64_t votes;
};

// The polyline's pieces of one ink each; one piece when it is all one ink.
std::vector<Piece> inkPieces(const PolylineEntity& line, int e, const Reader& reader, std::size_t classes) {
  const std::size_t n = stretchCount(line);
  std::vector<Piece> pieces;
  Votes whole(classes);
  for (std::size_t i = 0; i < n; ++i) {
    const Votes votes = reader.read(stretchPath(line, i), e, line.width);
    whole.add(votes);
    const int c = votes.clearWinner();
    // A stretch without ink of its own, or of mixed inks, goes with the one before it.
    if (!pieces.empty() && (c < 0 || c == pieces.back().colour)) {
      ++pieces.back().count;
      pieces.back().votes += votes.count();
    } else {
      pieces.push_back({i, 1, c, votes.count()});
    }
  }
  // Pieces too short to tell join the one before them (the first, the one
  // after), and neighbours of one ink are then one piece.
  const auto weak = [](const Piece& p) { return p.votes < kLeastPieceVotes || p.colour < 0; };
  for (auto at = std::find_if(pieces.begin(), pieces.end(), weak); pieces.size() > 1 && at != pieces.end();
       at = std::find_if(pieces.begin(), pieces.end(), weak)) {
    Piece& kept = at == pieces.begin() ? *(at + 1) : *(at - 1);
    kept.first = std::min(kept.first, at->first);
    kept.count += at->count;
    kept.votes += at->votes;
    pieces.erase(at);
    for (std::size_t j = 1; j < pieces.size();) {
      if (pieces[j].colour != pieces[j - 1].colour) {
        ++j;
        continue;
      }
      pieces[j - 1].count += pieces[j].count;
      pieces[j - 1].votes += pieces[j].votes;
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
    }
  }
  // Round a closed line the last piece runs on into the first.
  if (line.closed && pieces.size() > 1 && pieces.back().colour == pieces.front().colour) {
    pieces.front().first = pieces.back().first;
    pieces.front().count += pieces.back().count;
    pieces.front().votes += pieces.back().votes;
    pieces.pop_back();
  }
  if (pieces.size() <= 1) return {{0, n, std::max(whole.winner(), 0), whole.count()}};
  return pieces;
}

PolylineEntity pieceOf(const PolylineEntity& line, const Piece& piece) {
  const std::size_t n = line.vertices.size();
  PolylineEntity part{{}, false, line.width};
  for (std::size_t k = 0; k < piece.count; ++k) part.vertices.push_back(line.vertices[(piece.first + k) % n]);
  part.vertices.push_back({line.vertices[(piece.first + piece.count) % n].at, 0.0});
  return part;
}

}  // namespace

ColouredEntities colourEntities(const std::vector<Entity>& entities, const InkColours& ink,
                                const SheetColours& colours) {
  ColouredEntities out;
  if (colours.classes.empty()) {
    out.entities = entities;
    out.ofEntity.assign(entities.size(), -1);
    for (std::size_t e = 0; e < entities.size(); ++e) out.source.push_back(e);
    return out;
  }
  std::vector<std::vector<Vec2>> paths;
  paths.reserve(entities.size());
  for (const Entity& entity : entities) paths.push_back(pathOf(entity));
  CrossingGrid grid(paths);
  for (std::size_t e = 0; e < entities.size(); ++e) {
    const double reach = 0.5 * widthOf(entities[e]) + 2.0;
    walk(paths[e], [&](Vec2 p) { grid.mark(p, reach, static_cast<int>(e)); });
  }
  const Reader reader(ink, colours, grid);
  for (std::size_t e = 0; e < entities.size(); ++e) {
    const int id = static_cast<int>(e);
    if (const auto* line = std::get_if<PolylineEntity>(&entities[e])) {
      const std::vector<Piece> pieces = inkPieces(*line, id, reader, colours.classes.size());
      for (const Piece& piece : pieces) {
        out.entities.push_back(pieces.size() == 1 ? entities[e] : Entity{pieceOf(*line, piece)});
        out.ofEntity.push_back(piece.colour);
        out.source.push_back(e);
      }
      continue;
    }
    const int c = reader.read(paths[e], id, widthOf(entities[e])).winner();
    out.entities.push_back(entities[e]);
    out.ofEntity.push_back(c < 0 ? 0 : c);
    out.source.push_back(e);
  }
  return out;
}

}  // namespace rl::layers
