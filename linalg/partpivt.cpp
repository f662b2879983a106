#include "linalg/partpivt.h"

#include <cmath>

namespace rl {
namespace {

using Extended = long double;

// 1-based access into the row-major 30 x 30 storage.
double& At(Matrix30& a, int i, int j) { return a[(i - 1) * MaxUnknowns + (j - 1)]; }
double& At(Vector30& v, int i) { return v[i - 1]; }
double At(const Matrix30& a, int i, int j) { return a[(i - 1) * MaxUnknowns + (j - 1)]; }
double At(const Vector30& v, int i) { return v[i - 1]; }

bool isNegligible(double v) { return std::fabs(v) <= SingularTolerance; }

// The row at or below k whose entry in column k has the largest magnitude.
// Strict comparison: among equal magnitudes the uppermost row wins.
int SelectPivot(const Matrix30& a, int n, int k) {
  int p = k;
  for (int i = k + 1; i <= n; ++i) {
    if (std::fabs(At(a, i, k)) > std::fabs(At(a, p, k))) p = i;
  }
  return p;
}

// Whole rows are exchanged, all 30 entries, whatever n is.
void SwapRows(Matrix30& a, Vector30& b, int p, int k) {
  for (int j = 1; j <= MaxUnknowns; ++j) std::swap(At(a, p, j), At(a, k, j));
  std::swap(At(b, p), At(b, k));
}

// row i += f * row k over columns 1..n and the right-hand side; each entry is
// computed in extended precision and rounded once when stored.
void AddScaledRow(Matrix30& a, Vector30& b, int n, int i, int k, double f) {
  for (int j = 1; j <= n; ++j) {
    At(a, i, j) = static_cast<double>(Extended{At(a, i, j)} + Extended{f} * At(a, k, j));
  }
  At(b, i) = static_cast<double>(Extended{At(b, i)} + Extended{f} * At(b, k));
}

SolveCode EliminateForward(Matrix30& a, Vector30& b, int n) {
  for (int k = 1; k <= n - 1; ++k) {
    const int p = SelectPivot(a, n, k);
    if (p != k) {
      // A pivot brought up by an exchange is larger than the entry it
      // replaced, hence non-zero, and is used as it is.
      SwapRows(a, b, p, k);
    } else if (isNegligible(At(a, k, k))) {
      return SolveCode::Singular;
    }
    for (int i = k + 1; i <= n; ++i) {
      if (isNegligible(At(a, i, k))) continue;
      const double f = static_cast<double>(-Extended{At(a, i, k)} / At(a, k, k));
      AddScaledRow(a, b, n, i, k, f);
    }
  }
  return isNegligible(At(a, n, n)) ? SolveCode::Singular : SolveCode::Solved;
}

// Fills x(1..n); false when a value overflowed or became NaN, which a tiny
// exchanged pivot or non-finite input can cause.
bool BackSubstitute(const Matrix30& a, const Vector30& b, int n, Vector30& x) {
  bool finite = true;
  for (int i = n; i >= 1; --i) {
    double s = 0.0;
    for (int j = i + 1; j <= n; ++j) {
      s = static_cast<double>(Extended{s} + Extended{At(a, i, j)} * At(x, j));
    }
    At(x, i) = static_cast<double>((Extended{At(b, i)} - s) / At(a, i, i));
    finite = finite && std::isfinite(At(x, i));
  }
  return finite;
}

// n <= 1: no elimination needed. Returns true when the solve is complete.
bool SolveSmallSystem(int n, const Matrix30& a, const Vector30& b, Vector30& solution, SolveCode& status) {
  status = SolveCode::Solved;
  if (n <= 0) {
    status = SolveCode::NoUnknowns;
  } else if (n == 1) {
    if (isNegligible(At(a, 1, 1))) {
      status = SolveCode::Singular;
      return true;
    }
    const double x1 = static_cast<double>(Extended{At(b, 1)} / At(a, 1, 1));
    if (std::isfinite(x1)) {
      At(solution, 1) = x1;
    } else {
      status = SolveCode::Singular;
    }
  }
  return n <= 1;
}

}  // namespace

void SolveSystem(std::int32_t n, Matrix30 matrix, Vector30 rhs, Vector30& solution, SolveCode& status) {
  if (n > MaxUnknowns) {
    status = SolveCode::TooLarge;
    return;
  }
  // matrix and rhs are this call's own copies and serve as working storage.
  if (SolveSmallSystem(n, matrix, rhs, solution, status)) return;
  status = EliminateForward(matrix, rhs, n);
  if (status != SolveCode::Solved) return;
  // The caller's vector is written only once the whole solution is known good.
  Vector30 x = solution;
  if (BackSubstitute(matrix, rhs, n, x)) {
    solution = x;
  } else {
    status = SolveCode::Singular;
  }
}

}  // namespace rl
