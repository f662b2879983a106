/*
 * Defines the shared system's storage and a reset that clears only the arguments passed to it.
 */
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

}  // namespace rl
