#pragma once
// The arithmetic of the calibration window's compute button: solves the eight
// coefficients A..H of the bilinear correction
//   X = A*x + B*y + C*x*y + D,  Y = E*x + F*y + G*x*y + H
// from the first four control points through the shared linear system, and
// evaluates every point against the result. No widgets are touched here.
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "geometry/correction.h"
#include "linalg/partpivt.h"

namespace rl {

// One control-point row as the table holds it: texts of columns 0..4.
struct PointRowText {
  QString no, ix, iy, wx, wy;
};

// Texts for table columns 5..7 ("%11.3f" each).
struct PointResidual {
  QString residual, xx, yy;
};

struct CorrectionResult {
  // Anything but Solved means no coefficients were found: the caller keeps
  // its coefficients and table as they are, and the fields below are empty.
  SolveCode status = SolveCode::NoUnknowns;
  std::array<double, 8> coefficients{};     // A..H
  std::array<QString, 8> coefficientTexts;  // "%8.6f" each
  // One entry per input row; nullopt for a row whose IX cell is blank.
  std::vector<std::optional<PointResidual>> residuals;
};

// rows are the table rows 1..PointCount. Clears and fills the shared linear
// system (linalg/linear_system.h) and solves its first eight equations, the
// two of each of the first four rows; SystemSolution and SolveStatus hold the
// outcome afterwards. A row whose "No." cell is blank takes no equations. Rows
// beyond the fifteenth find no room in the system's storage but are still
// converted and evaluated.
//
// Throws ConversionError (settings/number_text.h) when an IX, IY, WX or WY
// cell of a used row is no number, an empty one included; nothing is returned
// then, so the caller has nothing to apply.
CorrectionResult computeCorrection(const std::vector<PointRowText>& rows);

// One row's columns 5..7 under a correction: the distance from the typed
// world position and the computed X and Y, as computeCorrection gives them.
// Throws ConversionError for a cell that is no number.
PointResidual pointResidual(const Correction& correction, const PointRowText& row);

}  // namespace rl
