/*
 * Turns table rows into linear equations in the shared system, solves for the eight coefficients
 * and measures how far each point lands from its typed world position. The system must be filled
 * before the solve, and both steps work on global storage, so a computation overwrites the
 * previous one's system even if it later throws. Points are evaluated only after a successful
 * solve.
 */
#include "calibration/correction_solve.h"

#include <cmath>
#include <string>

#include "dxf/fixed_format.h"
#include "geometry/correction.h"
#include "linalg/linear_system.h"
#include "settings/number_text.h"

namespace rl {
namespace {

using Extended = long double;

constexpr int kUnknowns = 8;

// Empty once leading and trailing blanks and control characters are removed.
bool isBlank(const QString& cell) {
  for (const QChar c : cell) {
    // Anything above U+0020 counts as content, including a full-width space (U+3000).
    if (c.unicode() > u' ') return false;
  }
  return true;
}

QString Fixed(double value, int width, int decimals) {
  return QString::fromStdString(formatFixed(value, width, decimals));
}

void setEntry(int row, int column, double value) {
  // Rows and columns count from 1 here, and the stride is MaxUnknowns whatever the current size:
  // row 3, column 1 is element 2 * MaxUnknowns.
  SystemMatrix[(row - 1) * MaxUnknowns + (column - 1)] = value;
}

// The two equations of one point, in matrix rows 2r - 1 and 2r.
void fillPointEquations(int r, double x, double y, double wx, double wy) {
  const double xy = static_cast<double>(Extended{x} * y);
  const int rowX = 2 * r - 1;
  const int rowY = 2 * r;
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

void buildSystem(const std::vector<PointRowText>& rows) {
  ClearSystem(SystemSize, SystemMatrix, SystemRhs);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PointRowText& row = rows[i];
    if (isBlank(row.no)) continue;
    // Every used row is converted, so a bad cell is reported whatever its place.
    const double x = strToFloat(row.ix);
    const double y = strToFloat(row.iy);
    const double wx = strToFloat(row.wx);
    const double wy = strToFloat(row.wy);
    // The equation pair follows the row's place in the table, not the number of used rows. A
    // skipped row therefore leaves its pair as ClearSystem left it, and later points do not move
    // up.
    const std::size_t r = i + 1;
    // The solve reads the first eight equations only; later points that
    // would not fit the storage are left out.
    if (2 * r <= static_cast<std::size_t>(MaxUnknowns)) {
      fillPointEquations(static_cast<int>(r), x, y, wx, wy);
    }
  }
}

}  // namespace

PointResidual pointResidual(const Correction& correction, const PointRowText& row) {
  const double x = strToFloat(row.ix);
  const double y = strToFloat(row.iy);
  const double wx = strToFloat(row.wx);
  const double wy = strToFloat(row.wy);
  const Vec2 world = correction.map({x, y});
  const double bigX = world.x;
  const double bigY = world.y;
  const Extended dx = Extended{bigX} - wx;
  const Extended dy = Extended{bigY} - wy;
  // With dx = 3 and dy = 4 the residual is 5, shown as 5.000 padded to 11 characters.
  const double residual = static_cast<double>(std::sqrt(dx * dx + dy * dy));
  return {Fixed(residual, 11, 3), Fixed(bigX, 11, 3), Fixed(bigY, 11, 3)};
}

CorrectionResult computeCorrection(const std::vector<PointRowText>& rows) {
  buildSystem(rows);
  SystemSize = kUnknowns;
  SolveSystem(SystemSize, SystemMatrix, SystemRhs, SystemSolution, SolveStatus);

  CorrectionResult result;
  result.status = SolveStatus;
  if (SolveStatus != SolveCode::Solved) return result;

  for (int k = 0; k < kUnknowns; ++k) {
    result.coefficients[k] = SystemSolution[k];
    result.coefficientTexts[k] = Fixed(SystemSolution[k], 8, 6);
  }
  result.residuals.reserve(rows.size());
  for (const PointRowText& row : rows) {
    // This tests IX where buildSystem tests No., so a row without a number but with coordinates is
    // still evaluated, and its cells can throw here, after the solve.
    if (isBlank(row.ix)) {
      result.residuals.emplace_back(std::nullopt);
    } else {
      // The residuals use the coefficients in full double precision, not the texts rounded to six
      // decimals.
      result.residuals.emplace_back(pointResidual(Correction::bilinear(result.coefficients), row));
    }
  }
  return result;
}

}  // namespace rl
