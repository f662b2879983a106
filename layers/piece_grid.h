#pragma once
// The dashes' search space: a grid of square cells over the sample points
// of a sheet's candidate pieces, so that finding a piece's neighbours, or
// the pieces along a line or a circle, costs the cells it passes rather
// than the whole sheet.
#include <array>
#include <cstddef>
#include <vector>

#include "geometry/entities.h"

namespace rl::layers {

class PieceGrid {
 public:
  // samples[i]: three points of piece i.
  explicit PieceGrid(const std::vector<std::array<Vec2, 3>>& samples);

  // The pieces with a sample in the cells reached from within distance r of p.
  const std::vector<std::size_t>& nearPoint(Vec2 p, double r);
  // The pieces with a sample in the cells the line (through at, of unit
  // direction) passes, and their neighbours.
  const std::vector<std::size_t>& alongLine(Vec2 at, Vec2 direction);
  // The same along a circle.
  const std::vector<std::size_t>& alongCircle(Vec2 centre, double radius);

 private:
  void visit(long column, long row);
  void begin();

  static constexpr double kCell = 32.0;
  double x0_ = 0.0, y0_ = 0.0;
  long columns_ = 0, rows_ = 0;
  std::vector<std::vector<std::size_t>> cells_;
  std::vector<unsigned> seen_;  // the query that last found each piece
  unsigned query_ = 0;
  std::vector<std::size_t> found_;
};

}  // namespace rl::layers
