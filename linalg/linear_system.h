#pragma once
// The one shared linear system that the correction solve fills and solves.
// All zero at program start.
#include "linalg/partpivt.h"

namespace rl {

extern std::int32_t SystemSize;
extern Matrix30 SystemMatrix;
extern Vector30 SystemRhs;
extern Vector30 SystemSolution;
extern SolveCode SolveStatus;

// size := 0, all 900 matrix entries and all 30 rhs entries := 0.0.
// A solution vector and a status are not touched.
void ClearSystem(std::int32_t& size, Matrix30& matrix, Vector30& rhs);

}  // namespace rl
