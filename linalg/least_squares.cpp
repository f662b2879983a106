/*
 * addRow gathers the equations in flat vectors and solve copies them into an Eigen matrix, factors
 * it and returns the solution or nullopt, leaving the rows in place so that more can follow.
 */
#include "linalg/least_squares.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cassert>

namespace rl {

using LongMatrix = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
using LongVector = Eigen::Matrix<long double, Eigen::Dynamic, 1>;

void LeastSquares::addRow(std::initializer_list<long double> coefficients, long double value) {
  assert(coefficients.size() == unknowns_);
  matrix_.insert(matrix_.end(), coefficients.begin(), coefficients.end());
  rhs_.push_back(value);
}

std::optional<std::vector<long double>> LeastSquares::solve() const {
  const auto m = static_cast<Eigen::Index>(rhs_.size());
  const auto n = static_cast<Eigen::Index>(unknowns_);
  // Fewer equations than unknowns can never reach full column rank.
  if (m < n || n == 0) return std::nullopt;
  LongMatrix a(m, n);
  for (Eigen::Index i = 0; i < m; ++i) {
    for (Eigen::Index j = 0; j < n; ++j) a(i, j) = matrix_[static_cast<std::size_t>(i * n + j)];
  }
  const LongVector b = Eigen::Map<const LongVector>(rhs_.data(), m);
  Eigen::ColPivHouseholderQR<LongMatrix> qr(a);
  qr.setThreshold(kRankTolerance);
  if (qr.rank() < n) return std::nullopt;
  const LongVector x = qr.solve(b);
  // A NaN or infinity in rhs_ has no effect on the rank, so it shows up only here.
  if (!x.allFinite()) return std::nullopt;
  return std::vector<long double>(x.data(), x.data() + n);
}

}  // namespace rl
