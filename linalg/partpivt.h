#pragma once
// Dense linear solver: Gaussian elimination with partial pivoting over fixed
// 30 x 30 storage, then back substitution. Rows and columns are numbered from 1
// in the interface; entry (i, j) lives at index (i - 1) * MaxUnknowns + (j - 1).
//
// Every update is evaluated in long double (80-bit extended) and rounded to
// double once, where it is stored. Nothing is allocated; the solver keeps no
// state between calls.
#include <array>
#include <cstdint>

namespace rl {

inline constexpr int MaxUnknowns = 30;
// The double nearest 1e-7. |v| <= SingularTolerance counts as negligible.
inline constexpr double SingularTolerance = 1e-7;

using Matrix30 = std::array<double, MaxUnknowns * MaxUnknowns>;
using Vector30 = std::array<double, MaxUnknowns>;

enum class SolveCode : std::uint8_t {
  Solved = 0,      // solution holds x(1) .. x(n)
  NoUnknowns = 1,  // n <= 0
  Singular = 2,    // a pivot was negligible, or the solution overflowed
  TooLarge = 3,    // n > MaxUnknowns: refused, nothing touched but the status
};

// Solves matrix * x = rhs for the first n unknowns. matrix and rhs are taken by
// value (the caller's arrays stay bit for bit the same). solution entries 1..n
// are written only when status comes out Solved; status is always written.
// A pivot brought up by a row exchange is used even when negligible; should
// the solution then come out infinite or NaN, the status is Singular and the
// solution is left as it was.
void SolveSystem(std::int32_t n, Matrix30 matrix, Vector30 rhs, Vector30& solution, SolveCode& status);

}  // namespace rl
