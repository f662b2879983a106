#pragma once
// The candidates of a search for dashed lines: the sheet's LINEs, ARCs and
// POINTs not yet taken, each by three samples (its ends and a middle), on a
// grid of cells, and the nearest neighbour past a piece's gap.
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/entities.h"
#include "layers/piece_grid.h"

namespace rl::layers {

// The distance between two points.
inline double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// How far a piece's neighbour may lie: its length times inDashes or its
// width times inWidths, whichever is more, at most farthest. With
// leastWidthOne a width under 1 px counts as 1.
struct NeighbourReach {
  double inDashes = 0.0;
  double inWidths = 0.0;
  double farthest = 0.0;
  bool leastWidthOne = false;
};

// Which point of an ARC stands for its middle.
enum class ArcMiddle {
  Chord,  // the middle of the chord of its ends
  Arc,    // the point at half its sweep
};

class DashPieces {
 public:
  // The untaken candidates in the entities' order; taken is set by take().
  DashPieces(const std::vector<Entity>& entities, std::vector<bool>& taken, ArcMiddle middle,
             NeighbourReach reach);

  std::size_t size() const { return pieces_.size(); }
  // Start, middle and end of piece k.
  const std::array<Vec2, 3>& samples(std::size_t k) const { return samples_[k]; }
  std::size_t entityOf(std::size_t k) const { return pieces_[k]; }
  double widthOf(std::size_t k) const;
  // The samples of the pieces, in their order.
  std::vector<Vec2> points(const std::vector<std::size_t>& ks) const;
  // The distance between its ends.
  double lengthOf(std::size_t k) const;
  bool taken(std::size_t k) const { return taken_[pieces_[k]]; }
  void take(std::size_t k) { taken_[pieces_[k]] = true; }

  // The untaken piece, other than k and except, whose end lies nearest to
  // one of k's within the reach but not on it.
  std::optional<std::size_t> neighbour(std::size_t k, std::optional<std::size_t> except) const;

  // The cells; a query's result holds until the next query.
  PieceGrid& grid() const { return grid_; }

 private:
  const std::vector<Entity>& entities_;
  std::vector<bool>& taken_;
  NeighbourReach reach_;
  std::vector<std::size_t> pieces_;  // the candidates' indices among the entities
  std::vector<std::array<Vec2, 3>> samples_;
  mutable PieceGrid grid_{{}};
};

}  // namespace rl::layers
