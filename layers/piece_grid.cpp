#include "layers/piece_grid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace rl::layers {

PieceGrid::PieceGrid(const std::vector<std::array<Vec2, 3>>& samples) : seen_(samples.size(), 0) {
  if (samples.empty()) return;
  double x1 = samples[0][0].x, y1 = samples[0][0].y;
  x0_ = x1;
  y0_ = y1;
  for (const auto& s : samples)
    for (const Vec2& p : s) {
      x0_ = std::min(x0_, p.x), y0_ = std::min(y0_, p.y);
      x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
  columns_ = static_cast<long>((x1 - x0_) / kCell) + 1;
  rows_ = static_cast<long>((y1 - y0_) / kCell) + 1;
  cells_.resize(static_cast<std::size_t>(columns_ * rows_));
  for (std::size_t i = 0; i < samples.size(); ++i)
    for (const Vec2& p : samples[i]) {
      auto& cell = cells_[static_cast<std::size_t>(static_cast<long>((p.y - y0_) / kCell) * columns_ +
                                                   static_cast<long>((p.x - x0_) / kCell))];
      if (cell.empty() || cell.back() != i) cell.push_back(i);
    }
}

void PieceGrid::begin() {
  ++query_;
  found_.clear();
}

void PieceGrid::visit(long column, long row) {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return;
  for (const std::size_t i : cells_[static_cast<std::size_t>(row * columns_ + column)])
    if (seen_[i] != query_) {
      seen_[i] = query_;
      found_.push_back(i);
    }
}

const std::vector<std::size_t>& PieceGrid::nearPoint(Vec2 p, double r) {
  begin();
  const long c0 = static_cast<long>(std::floor((p.x - r - x0_) / kCell));
  const long c1 = static_cast<long>(std::floor((p.x + r - x0_) / kCell));
  const long r0 = static_cast<long>(std::floor((p.y - r - y0_) / kCell));
  const long r1 = static_cast<long>(std::floor((p.y + r - y0_) / kCell));
  for (long row = std::max(r0, 0L); row <= std::min(r1, rows_ - 1); ++row)
    for (long column = std::max(c0, 0L); column <= std::min(c1, columns_ - 1); ++column) visit(column, row);
  return found_;
}

const std::vector<std::size_t>& PieceGrid::alongLine(Vec2 at, Vec2 direction) {
  begin();
  // Stepped half a cell at a time across the grid, the cells about each step.
  const double reach = std::hypot(columns_ * kCell, rows_ * kCell);
  const Vec2 middle{x0_ + 0.5 * columns_ * kCell, y0_ + 0.5 * rows_ * kCell};
  const double from = (middle.x - at.x) * direction.x + (middle.y - at.y) * direction.y - reach;
  for (double t = from; t <= from + 2 * reach; t += 0.5 * kCell) {
    const double x = at.x + t * direction.x, y = at.y + t * direction.y;
    const long column = static_cast<long>(std::floor((x - x0_) / kCell));
    const long row = static_cast<long>(std::floor((y - y0_) / kCell));
    if (column < -1 || row < -1 || column > columns_ || row > rows_) continue;
    for (long dr = -1; dr <= 1; ++dr)
      for (long dc = -1; dc <= 1; ++dc) visit(column + dc, row + dr);
  }
  return found_;
}

const std::vector<std::size_t>& PieceGrid::alongCircle(Vec2 centre, double radius) {
  begin();
  // Only the angles under which the grid lies: a circle fitted to nearly
  // straight pieces may be far larger than the sheet.
  double from = 0.0, to = 2 * std::numbers::pi;
  const double x1 = x0_ + columns_ * kCell, y1 = y0_ + rows_ * kCell;
  if (centre.x < x0_ || centre.x > x1 || centre.y < y0_ || centre.y > y1) {
    const double towards = std::atan2(0.5 * (y0_ + y1) - centre.y, 0.5 * (x0_ + x1) - centre.x);
    from = towards;
    to = towards;
    for (const Vec2 corner : {Vec2{x0_, y0_}, Vec2{x1, y0_}, Vec2{x0_, y1}, Vec2{x1, y1}}) {
      const double t =
          towards + std::remainder(std::atan2(corner.y - centre.y, corner.x - centre.x) - towards,
                                   2 * std::numbers::pi);
      from = std::min(from, t);
      to = std::max(to, t);
    }
  }
  const double steps = std::ceil((to - from) * radius / (0.5 * kCell));
  for (double k = 0; k <= steps; ++k) {
    const double t = from + (to - from) * k / std::max(steps, 1.0);
    const long column = static_cast<long>(std::floor((centre.x + radius * std::cos(t) - x0_) / kCell));
    const long row = static_cast<long>(std::floor((centre.y + radius * std::sin(t) - y0_) / kCell));
    if (column < -1 || row < -1 || column > columns_ || row > rows_) continue;
    for (long dr = -1; dr <= 1; ++dr)
      for (long dc = -1; dc <= 1; ++dc) visit(column + dc, row + dr);
  }
  return found_;
}

}  // namespace rl::layers
