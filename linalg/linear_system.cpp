#include "linalg/linear_system.h"

namespace rl {

std::int32_t SystemSize = 0;
Matrix30 SystemMatrix{};
Vector30 SystemRhs{};
Vector30 SystemSolution{};
SolveCode SolveStatus = SolveCode::Solved;

void ClearSystem(std::int32_t& size, Matrix30& matrix, Vector30& rhs) {
  size = 0;
  matrix.fill(0.0);
  rhs.fill(0.0);
}

namespace {

constexpr std::int32_t kBilinearUnknowns = 8;

void setEntry(std::int32_t row, std::int32_t column, double value) {
  SystemMatrix[(row - 1) * MaxUnknowns + (column - 1)] = value;
}

}  // namespace

void SetPointEquations(std::int32_t r, double x, double y, double wx, double wy) {
  const double xy = static_cast<double>(static_cast<long double>(x) * y);
  const std::int32_t rowX = 2 * r - 1;
  const std::int32_t rowY = 2 * r;
  setEntry(rowX, 1, x);
  setEntry(rowX, 2, y);
  setEntry(rowX, 3, xy);
  setEntry(rowX, 4, 1.0);
  setEntry(rowY, 5, x);
  setEntry(rowY, 6, y);
  setEntry(rowY, 7, xy);
  setEntry(rowY, 8, 1.0);
  SystemRhs[rowX - 1] = wx;
  SystemRhs[rowY - 1] = wy;
}

void SolveBilinearSystem() {
  SystemSize = kBilinearUnknowns;
  SolveSystem(SystemSize, SystemMatrix, SystemRhs, SystemSolution, SolveStatus);
}

}  // namespace rl
