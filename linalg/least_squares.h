#pragma once
// Linear least squares in long double: the x minimising |A x − b|, by
// Householder QR with column pivoting (Eigen). Callers scale their unknowns
// to comparable sizes first; a column whose pivot falls below kRankTolerance
// times the largest counts as dependent.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <vector>

namespace rl {

inline constexpr long double kRankTolerance = 1e-12L;

class LeastSquares {
 public:
  explicit LeastSquares(std::size_t unknowns) : unknowns_(unknowns) {}

  // One equation: coefficients (one per unknown) · x = value.
  void addRow(std::initializer_list<long double> coefficients, long double value);
  std::size_t rows() const { return rhs_.size(); }

  // nullopt when the equations do not fix every unknown (rank deficient).
  std::optional<std::vector<long double>> solve() const;

 private:
  std::size_t unknowns_;
  std::vector<long double> matrix_;  // row-major
  std::vector<long double> rhs_;
};

}  // namespace rl
