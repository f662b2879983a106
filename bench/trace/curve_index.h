#pragma once
// Nearest-curve queries over many dense polylines, through a grid of square
// cells: each short piece between consecutive samples is listed in the cells
// its box meets, so a query looks only at the pieces near its point.
#include <vector>

#include "bench/trace/curve_samples.h"

namespace rl::bench {

struct Piece {
  Vec2 a;
  Vec2 b;
  int owner;  // the primitive or entity
  int part;   // its polyline
};

double pieceDistance(const Piece& piece, Vec2 p);

class CurveIndex {
 public:
  // Covers width × height px; pieces beyond fall into the border cells.
  CurveIndex(int width, int height, double cell = 8);
  void add(const Polylines& parts, int owner);
  // Calls visit(piece, distance) for every piece within radius of p.
  template <class Visit>
  void near(Vec2 p, double radius, const Visit& visit) const {
    const int x0 = column(p.x - radius);
    const int x1 = column(p.x + radius);
    const int y0 = row(p.y - radius);
    const int y1 = row(p.y + radius);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        for (const int i : cells_[static_cast<std::size_t>(y) * columns_ + x]) {
          const double d = pieceDistance(pieces_[i], p);
          if (d <= radius) visit(pieces_[i], d);
        }
  }

 private:
  int column(double x) const;
  int row(double y) const;

  double cell_;
  int columns_;
  int rows_;
  std::vector<Piece> pieces_;
  std::vector<std::vector<int>> cells_;
};

}  // namespace rl::bench
