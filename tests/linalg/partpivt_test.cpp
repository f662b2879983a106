#include "linalg/partpivt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace rl {
namespace {

using Rows = std::vector<std::vector<double>>;

Matrix30 makeMatrix(const Rows& rows) {
  Matrix30 m{};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = 0; j < rows[i].size(); ++j) m[i * MaxUnknowns + j] = rows[i][j];
  }
  return m;
}

Vector30 makeVector(const std::vector<double>& values) {
  Vector30 v{};
  for (std::size_t i = 0; i < values.size(); ++i) v[i] = values[i];
  return v;
}

// Recognisable values that a solve must not overwrite.
Vector30 sentinelSolution() {
  Vector30 v{};
  for (int i = 0; i < MaxUnknowns; ++i) v[i] = 1000.0 + i;
  return v;
}

// The elimination written out plainly on nested vectors, every stored value a
// double, every update computed in Calc and rounded once when stored. With
// Calc = long double it is what the solver must reproduce bit for bit; with
// Calc = double it shows what plain double arithmetic would give instead.
// Empty result: singular.
template <class Calc>
std::vector<double> referenceSolve(Rows a, std::vector<double> b) {
  const std::size_t n = b.size();
  const auto negligible = [](double v) { return std::fabs(v) <= 1e-7; };
  for (std::size_t k = 0; k + 1 < n; ++k) {
    std::size_t p = k;
    for (std::size_t i = k + 1; i < n; ++i) {
      if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
    }
    if (p != k) {
      std::swap(a[p], a[k]);
      std::swap(b[p], b[k]);
    } else if (negligible(a[k][k])) {
      return {};
    }
    for (std::size_t i = k + 1; i < n; ++i) {
      if (negligible(a[i][k])) continue;
      const double f = static_cast<double>(-Calc(a[i][k]) / Calc(a[k][k]));
      for (std::size_t j = 0; j < n; ++j) {
        a[i][j] = static_cast<double>(Calc(a[i][j]) + Calc(f) * Calc(a[k][j]));
      }
      b[i] = static_cast<double>(Calc(b[i]) + Calc(f) * Calc(b[k]));
    }
  }
  if (negligible(a[n - 1][n - 1])) return {};
  std::vector<double> x(n);
  for (std::size_t i = n; i-- > 0;) {
    double s = 0.0;
    for (std::size_t j = i + 1; j < n; ++j) s = static_cast<double>(Calc(s) + Calc(a[i][j]) * Calc(x[j]));
    x[i] = static_cast<double>((Calc(b[i]) - Calc(s)) / Calc(a[i][i]));
  }
  return x;
}

struct EdgeCase {
  std::string name;
  std::int32_t n;
  Rows rows;
  std::vector<double> rhs;
  SolveCode status;
  std::vector<double> solution;  // expected x(1..n); empty: left unchanged
  double relTolerance = 0.0;     // 0: bit-exact
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();

const std::vector<EdgeCase> kEdgeCases = {
    {"ZeroUnknowns", 0, {{1}}, {1}, SolveCode::NoUnknowns, {}},
    {"NegativeSize", -3, {{1}}, {1}, SolveCode::NoUnknowns, {}},
    {"OneUnknown", 1, {{2}}, {3}, SolveCode::Solved, {1.5}},
    {"OneUnknownAtTolerance", 1, {{1e-7}}, {1}, SolveCode::Singular, {}},
    {"OneUnknownBelowTolerance", 1, {{5e-8}}, {1}, SolveCode::Singular, {}},
    {"OneUnknownNegativeAtTolerance", 1, {{-1e-7}}, {1}, SolveCode::Singular, {}},
    {"OneUnknownAboveTolerance", 1, {{1.0000001e-7}}, {1}, SolveCode::Solved, {9999999.0000001}, 1e-15},
    {"ExchangeAtFirstColumn", 2, {{0, 1}, {1, 0}}, {2, 3}, SolveCode::Solved, {3, 2}},
    {"DependentRowsAfterExchange", 2, {{1, 2}, {2, 4}}, {3, 6}, SolveCode::Singular, {}},
    // The exchanged pivot 1e-8 is used although negligible, and the
    // negligible 1e-9 below it is not eliminated: x(2) stays exactly 1.
    {"NegligiblePivotBroughtUp", 2, {{1e-9, 1}, {1e-8, 1}}, {1, 2}, SolveCode::Solved, {1e8, 1}, 1e-15},
    {"NegligiblePivotInPlace", 2, {{1e-8, 1}, {1e-9, 1}}, {1, 2}, SolveCode::Singular, {}},
    {"ZeroColumn", 3, {{0, 1, 2}, {0, 3, 4}, {0, 5, 7}}, {1, 2, 3}, SolveCode::Singular, {}},
    // Column 1 holds 1, 4, -4: row 2 must be the pivot row. Taking row 3
    // instead gives x = (0x1.4c939035a8cdap+0, 0x1.d9fdc3a21897bp-3,
    // 0x1.a7af82cb75613p-1).
    {"EqualMagnitudesUppermostPivots",
     3,
     {{1, -8, -9}, {4, -1, -6}, {-4, 8, -2}},
     {-8, 0, -5},
     SolveCode::Solved,
     {0x1.4c939035a8cdcp+0, 0x1.d9fdc3a21897cp-3, 0x1.a7af82cb75615p-1}},
    // A tiny exchanged pivot makes x(1) overflow: that is no solution.
    {"OverflowingSolution", 2, {{0, 1}, {1e-310, 0}}, {1, 1}, SolveCode::Singular, {}},
    {"OverflowingSingleUnknown", 1, {{1e-3}}, {1e308}, SolveCode::Singular, {}},
    {"NaNCoefficient", 2, {{1, kNaN}, {0, 1}}, {1, 1}, SolveCode::Singular, {}},
    {"TooLarge", 31, {{1}}, {1}, SolveCode::TooLarge, {}},
    {"FarTooLarge", std::numeric_limits<std::int32_t>::max(), {{1}}, {1}, SolveCode::TooLarge, {}},
};

TEST(SolveSystem, EdgeCases) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.name);
    const Matrix30 matrix = makeMatrix(c.rows);
    const Vector30 rhs = makeVector(c.rhs);
    Matrix30 matrixArg = matrix;
    Vector30 rhsArg = rhs;
    const Vector30 before = sentinelSolution();
    Vector30 solution = before;
    auto status = static_cast<SolveCode>(0xEE);

    SolveSystem(c.n, matrixArg, rhsArg, solution, status);

    EXPECT_EQ(status, c.status);
    EXPECT_EQ(std::memcmp(&matrixArg, &matrix, sizeof matrix), 0);
    EXPECT_EQ(std::memcmp(&rhsArg, &rhs, sizeof rhs), 0);
    for (std::size_t i = 0; i < c.solution.size(); ++i) {
      if (c.relTolerance == 0.0) {
        EXPECT_EQ(solution[i], c.solution[i]) << "x(" << i + 1 << ")";
      } else {
        EXPECT_NEAR(solution[i], c.solution[i], std::fabs(c.solution[i]) * c.relTolerance)
            << "x(" << i + 1 << ")";
      }
    }
    for (std::size_t i = c.solution.size(); i < before.size(); ++i) {
      EXPECT_EQ(std::memcmp(&solution[i], &before[i], sizeof(double)), 0)
          << "x(" << i + 1 << ") was overwritten";
    }
  }
}

// The rounding of every stored value must be that of 80-bit arithmetic. In this
// small integer system plain double arithmetic lands one or two units in the
// last place away from it in x(1) and x(2).
TEST(SolveSystem, RoundsFromExtendedPrecision) {
  const Rows rows = {{-8, -5, 5}, {-3, -1, 9}, {4, -1, 9}};
  const std::vector<double> rhs = {-4, 1, -4};
  const std::vector<double> extended = {-0x1.6db6db6db6db6p-1, 0x1.057c57c57c57cp+1, 0x1.999999999999ap-4};
  const std::vector<double> plainDouble = {-0x1.6db6db6db6db8p-1, 0x1.057c57c57c57dp+1, 0x1.999999999999ap-4};
  ASSERT_EQ(referenceSolve<long double>(rows, rhs), extended);
  ASSERT_EQ(referenceSolve<double>(rows, rhs), plainDouble);

  Vector30 solution{};
  SolveCode status{};
  SolveSystem(3, makeMatrix(rows), makeVector(rhs), solution, status);
  ASSERT_EQ(status, SolveCode::Solved);
  EXPECT_EQ(std::vector<double>(solution.begin(), solution.begin() + 3), extended);
}

// Diagonally dominant random systems: the solution satisfies the equations to a
// few units in the last place and agrees bit for bit with the reference.
TEST(SolveSystem, RandomWellConditionedSystems) {
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> entry(-1.0, 1.0);
  for (const int n : {2, 8, 30}) {
    for (int trial = 0; trial < 20; ++trial) {
      SCOPED_TRACE("n = " + std::to_string(n) + ", trial " + std::to_string(trial));
      Rows rows(n, std::vector<double>(n));
      std::vector<double> rhs(n);
      for (int i = 0; i < n; ++i) {
        for (double& v : rows[i]) v = entry(rng);
        rows[i][i] += (entry(rng) < 0 ? -1.0 : 1.0) * n;
        rhs[i] = 100.0 * entry(rng);
      }
      Vector30 solution{};
      SolveCode status{};
      SolveSystem(n, makeMatrix(rows), makeVector(rhs), solution, status);
      ASSERT_EQ(status, SolveCode::Solved);

      const std::vector<double> x(solution.begin(), solution.begin() + n);
      EXPECT_EQ(x, referenceSolve<long double>(rows, rhs));
      for (int i = 0; i < n; ++i) {
        long double lhs = 0.0L;
        long double magnitude = 0.0L;
        for (int j = 0; j < n; ++j) {
          lhs += static_cast<long double>(rows[i][j]) * x[j];
          magnitude += std::fabs(static_cast<long double>(rows[i][j]) * x[j]);
        }
        EXPECT_LE(std::fabs(lhs - rhs[i]), 8 * n * 0x1p-52L * (magnitude + std::fabs(rhs[i])))
            << "equation " << i + 1;
      }
    }
  }
}

}  // namespace
}  // namespace rl
