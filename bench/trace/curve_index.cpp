/*
 * Files the short pieces of sampled polylines into a grid, so that a query for nearby curves
 * measures only a few of them. add stores each piece once and lists its index in the cells its box
 * meets; queries map their own box to cells through the same clamped column and row, so points off
 * the sheet still meet in the border cells.
 */
#include "bench/trace/curve_index.h"

#include <algorithm>
#include <cmath>

namespace rl::bench {

double pieceDistance(const Piece& piece, Vec2 p) {
  const double dx = piece.b.x - piece.a.x;
  const double dy = piece.b.y - piece.a.y;
  const double length2 = dx * dx + dy * dy;
  // The nearest point's place along the piece, held between its ends; a piece of no length uses a.
  const double t =
      length2 > 0 ? std::clamp(((p.x - piece.a.x) * dx + (p.y - piece.a.y) * dy) / length2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (piece.a.x + t * dx), p.y - (piece.a.y + t * dy));
}

CurveIndex::CurveIndex(int width, int height, double cell)
    : cell_(cell),
      columns_(static_cast<int>(width / cell) + 1),
      rows_(static_cast<int>(height / cell) + 1),
      cells_(static_cast<std::size_t>(columns_) * rows_) {}

namespace {

// Clamped to 0..last; NaN gives 0.
int cellOf(double at, double cell, int last) {
  // Compared as a double before the cast, since casting NaN or a huge value to int is undefined.
  const double c = std::floor(at / cell);
  return c >= last ? last : c > 0 ? static_cast<int>(c) : 0;
}

}  // namespace

int CurveIndex::column(double x) const { return cellOf(x, cell_, columns_ - 1); }
int CurveIndex::row(double y) const { return cellOf(y, cell_, rows_ - 1); }

void CurveIndex::add(const Polylines& parts, int owner) {
  for (int part = 0; part < static_cast<int>(parts.size()); ++part) {
    const auto& points = parts[part];
    for (std::size_t i = 0; i < points.size(); ++i) {
      // A lone point is a piece of no length.
      if (i == 0 && points.size() > 1) continue;
      const Piece piece{points[i == 0 ? 0 : i - 1], points[i], owner, part};
      const int index = static_cast<int>(pieces_.size());
      pieces_.push_back(piece);
      // A piece whose box spans several cells is listed in each.
      for (int y = row(std::min(piece.a.y, piece.b.y)); y <= row(std::max(piece.a.y, piece.b.y)); ++y)
        for (int x = column(std::min(piece.a.x, piece.b.x)); x <= column(std::max(piece.a.x, piece.b.x)); ++x)
          cells_[static_cast<std::size_t>(y) * columns_ + x].push_back(index);
    }
  }
}

}  // namespace rl::bench
