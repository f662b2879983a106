/*
 * Checks the solver's global system variables as they stand at program start, and that ClearSystem
 * empties only the three arguments it is given.
 */
#include "linalg/linear_system.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rl {
namespace {

bool allZero(const auto& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return v == 0.0; });
}

TEST(LinearSystem, StartsAtZero) {
  EXPECT_EQ(SystemSize, 0);
  EXPECT_TRUE(allZero(SystemMatrix));
  EXPECT_TRUE(allZero(SystemRhs));
  EXPECT_TRUE(allZero(SystemSolution));
  EXPECT_EQ(SolveStatus, SolveCode::Solved);
}

TEST(LinearSystem, ClearSystemResetsSizeMatrixAndRhsOnly) {
  std::int32_t size = 8;
  Matrix30 matrix;
  Vector30 rhs;
  matrix.fill(3.5);
  rhs.fill(-2.0);
  // Nonzero marks in the two globals that are not passed in would show any reset reaching them.
  SystemSolution.fill(7.0);
  SolveStatus = SolveCode::Singular;

  ClearSystem(size, matrix, rhs);

  EXPECT_EQ(size, 0);
  EXPECT_TRUE(allZero(matrix));
  EXPECT_TRUE(allZero(rhs));
  EXPECT_TRUE(std::all_of(SystemSolution.begin(), SystemSolution.end(), [](double v) { return v == 7.0; }));
  EXPECT_EQ(SolveStatus, SolveCode::Singular);

  // Globals outlive this test, and StartsAtZero needs these values if it runs later.
  SystemSolution.fill(0.0);
  SolveStatus = SolveCode::Solved;
}

}  // namespace
}  // namespace rl
