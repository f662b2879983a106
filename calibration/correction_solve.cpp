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
    const std::size_t r = i + 1;
    // The solve reads the first eight equations only; later points that
    // would not fit the storage are left out.
    if (2 * r <= static_cast<std::size_t>(MaxUnknowns)) {
      SetPointEquations(static_cast<std::int32_t>(r), x, y, wx, wy);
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
  SolveBilinearSystem();

  CorrectionResult result;
  result.status = SolveStatus;
  if (SolveStatus != SolveCode::Solved) return result;

  for (int k = 0; k < kUnknowns; ++k) {
    result.coefficients[k] = SystemSolution[k];
    result.coefficientTexts[k] = Fixed(SystemSolution[k], 8, 6);
  }
  result.residuals.reserve(rows.size());
  for (const PointRowText& row : rows) {
    if (isBlank(row.ix)) {
      result.residuals.emplace_back(std::nullopt);
    } else {
      result.residuals.emplace_back(
          pointResidual(Correction::of({TransformKind::Bilinear, result.coefficients}), row));
    }
  }
  return result;
}

}  // namespace rl
