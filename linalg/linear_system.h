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

// The bilinear form X = A·x + B·y + C·x·y + D, Y = E·x + F·y + G·x·y + H
// through four points, the one solve of it (the calibration window's
// compute and the command line's bilinear fit alike), on the shared system:
// the two equations of the point of row r (1..15) into matrix rows 2r − 1 and
// 2r, unknowns A..H in columns 1..8, x·y rounded to double once.
void SetPointEquations(std::int32_t r, double x, double y, double wx, double wy);
// SystemSize := 8, then SolveSystem of the equations of rows 1..4 into
// SystemSolution and SolveStatus.
void SolveBilinearSystem();

}  // namespace rl
