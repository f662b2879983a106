/*
 * Checks how point rows given as text become eight coefficients: X = c0 x + c1 y + c2 xy + c3, and
 * Y likewise with c4 to c7. Each point gives two equations, so the first four points fix the eight
 * unknowns and later ones only get a residual, the distance between computed and given position. A
 * solve also leaves its status, size, equations and solution in globals, which some tests read
 * after the call. An unsolvable system is reported by status, a cell that is no number by an
 * exception.
 */
#include "calibration/correction_solve.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "linalg/linear_system.h"
#include "settings/number_text.h"

namespace rl {
namespace {

QString text(double v) {
  char buffer[32];
  // Without a format or precision, to_chars writes the shortest text that reads back as the same
  // double, so the detour through text costs no accuracy; 32 characters hold any double in that
  // form.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return QString::fromLatin1(buffer, static_cast<int>(end - buffer));
}

PointRowText Point(int no, double ix, double iy, double wx, double wy) {
  return {QString::number(no), text(ix), text(iy), text(wx), text(wy)};
}

// (0,0)->(0,0), (100,0)->(200,0), (0,100)->(0,100), (100,100)->(200,100):
// X = 2x, Y = y.
std::vector<PointRowText> doubleWidthPoints() {
  return {Point(1, 0, 0, 0, 0), Point(2, 100, 0, 200, 0), Point(3, 0, 100, 0, 100),
          Point(4, 100, 100, 200, 100)};
}

const std::array<QString, 8> kDoubleWidthTexts = {"2.000000", "0.000000", "0.000000", "0.000000",
                                                  "0.000000", "1.000000", "0.000000", "0.000000"};

TEST(ComputeCorrection, DoubleWidthExampleWithCheckPoint) {
  std::vector<PointRowText> rows = doubleWidthPoints();
  // The transform puts (50, 50) at (100, 50). The given (103, 54) is off by 3 and 4, so the
  // residual is 5.
  rows.push_back(Point(5, 50, 50, 103, 54));

  const CorrectionResult result = computeCorrection(rows);

  ASSERT_EQ(result.status, SolveCode::Solved);
  EXPECT_EQ(result.coefficientTexts, kDoubleWidthTexts);
  EXPECT_EQ(result.coefficients[0], 2.0);
  EXPECT_EQ(result.coefficients[5], 1.0);
  EXPECT_EQ(SolveStatus, SolveCode::Solved);
  EXPECT_EQ(SystemSize, 8);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(SystemSolution[k], result.coefficients[k]);

  ASSERT_EQ(result.residuals.size(), 5u);
  for (std::size_t r = 0; r < 4; ++r) {
    ASSERT_TRUE(result.residuals[r]);
    EXPECT_EQ(result.residuals[r]->residual, "      0.000") << "row " << r + 1;
  }
  EXPECT_EQ(result.residuals[1]->xx, "    200.000");
  EXPECT_EQ(result.residuals[3]->yy, "    100.000");
  ASSERT_TRUE(result.residuals[4]);
  EXPECT_EQ(result.residuals[4]->residual, "      5.000");
  EXPECT_EQ(result.residuals[4]->xx, "    100.000");
  EXPECT_EQ(result.residuals[4]->yy, "     50.000");
}

TEST(ComputeCorrection, OnlyTheFirstFourPointsDetermineTheCoefficients) {
  const std::vector<PointRowText> base = doubleWidthPoints();
  const auto coefficientsOf = [](const std::vector<PointRowText>& rows) {
    const CorrectionResult result = computeCorrection(rows);
    EXPECT_EQ(result.status, SolveCode::Solved);
    return result.coefficients;
  };
  const std::array<double, 8> reference = coefficientsOf(base);

  std::vector<PointRowText> checkPoints = base;
  checkPoints.push_back(Point(5, 50, 50, 103, 54));
  // Such a far-off position would pull a fit over all points away at once. The comparison with the
  // reference is exact, so even a tiny influence of a check point shows.
  checkPoints.push_back(Point(6, 10, 90, -7, 3e6));
  EXPECT_EQ(coefficientsOf(checkPoints), reference);
  checkPoints[4].wx = "-250.5";
  checkPoints[5].ix = "0";
  EXPECT_EQ(coefficientsOf(checkPoints), reference);

  for (std::size_t r = 0; r < 4; ++r) {
    std::vector<PointRowText> moved = base;
    moved[r].wy = "7";
    EXPECT_NE(coefficientsOf(moved), reference) << "row " << r + 1;
  }
}

TEST(ComputeCorrection, UndeterminedSystemsAreNotSolved) {
  const std::vector<PointRowText> base = doubleWidthPoints();
  std::vector<PointRowText> duplicate = base;
  // Two points with the same image position give equal matrix rows, so only three points count,
  // whatever their world positions say.
  duplicate[3] = Point(4, 100, 0, 210, 5);  // the image position of point 2
  std::vector<PointRowText> blankNumber = base;
  // A blank number makes the row no point, which leaves three points and six equations for eight
  // unknowns.
  blankNumber[2].no = " \t ";
  // On the line x = y the matrix columns for x and y are equal, so their coefficients cannot be
  // told apart.
  std::vector<PointRowText> collinear = {Point(1, 0, 0, 0, 0), Point(2, 10, 10, 1, 1), Point(3, 20, 20, 2, 2),
                                         Point(4, 30, 30, 3, 3)};
  const std::vector<std::pair<const char*, std::vector<PointRowText>>> cases = {
      {"no points", {}},
      {"three points", {base.begin(), base.begin() + 3}},
      {"duplicate image position", duplicate},
      {"row with blank number", blankNumber},
      {"collinear", collinear},
  };

  // A successful solve first: its solution must survive the failures.
  ASSERT_EQ(computeCorrection(base).status, SolveCode::Solved);
  const Vector30 lastSolution = SystemSolution;

  for (const auto& [name, rows] : cases) {
    SCOPED_TRACE(name);
    const CorrectionResult result = computeCorrection(rows);
    EXPECT_EQ(result.status, SolveCode::Singular);
    EXPECT_EQ(SolveStatus, SolveCode::Singular);
    EXPECT_TRUE(result.residuals.empty());
    EXPECT_EQ(SystemSolution, lastSolution);
  }
}

TEST(ComputeCorrection, CellThatIsNoNumberThrows) {
  struct Case {
    std::size_t row;
    QString PointRowText::*cell;
    QString text;
  };
  const std::vector<Case> cases = {
      {0, &PointRowText::ix, "abc"}, {1, &PointRowText::iy, ""},  {2, &PointRowText::wx, "1,5"},
      {3, &PointRowText::wy, "  "},  {4, &PointRowText::wx, "x"},  // a check point's cell counts too
      {4, &PointRowText::ix, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row + 1) + " text '" + c.text.toStdString() + "'");
    std::vector<PointRowText> rows = doubleWidthPoints();
    rows.push_back(Point(5, 50, 50, 103, 54));
    rows[c.row].*c.cell = c.text;
    EXPECT_THROW(computeCorrection(rows), ConversionError);
  }
}

// A row without number or IX (not a point) is neither converted nor evaluated.
TEST(ComputeCorrection, BlankRowIsSkipped) {
  std::vector<PointRowText> rows = doubleWidthPoints();
  // The text junk would throw if this row were converted, so a pass shows that the row is skipped
  // before its world cells are read.
  rows.push_back({"", " ", "", "junk", ""});
  rows.push_back(Point(6, 50, 50, 103, 54));

  const CorrectionResult result = computeCorrection(rows);

  ASSERT_EQ(result.status, SolveCode::Solved);
  EXPECT_EQ(result.coefficientTexts, kDoubleWidthTexts);
  ASSERT_EQ(result.residuals.size(), 6u);
  // A skipped row keeps an empty place among the residuals, so the index of a residual stays the
  // index of its row.
  EXPECT_FALSE(result.residuals[4]);
  ASSERT_TRUE(result.residuals[5]);
  EXPECT_EQ(result.residuals[5]->residual, "      5.000");
}

TEST(ComputeCorrection, MorePointsThanTheStorageHolds) {
  std::vector<PointRowText> rows = doubleWidthPoints();
  // Each extra point (no, 2 no) maps to (2 no, 2 no), while the given Y is one more, so its
  // residual is 1 even for points without room in the storage.
  for (int no = 5; no <= 20; ++no) rows.push_back(Point(no, no, 2 * no, 2 * no, 2 * no + 1));

  const CorrectionResult result = computeCorrection(rows);

  ASSERT_EQ(result.status, SolveCode::Solved);
  EXPECT_EQ(result.coefficientTexts, kDoubleWidthTexts);
  ASSERT_EQ(result.residuals.size(), 20u);
  for (int no = 5; no <= 20; ++no) {
    ASSERT_TRUE(result.residuals[no - 1]) << "point " << no;
    EXPECT_EQ(result.residuals[no - 1]->residual, "      1.000") << "point " << no;
  }
  EXPECT_EQ(result.residuals[19]->xx, "     40.000");
  EXPECT_EQ(result.residuals[19]->yy, "     40.000");
  // Points 16 to 20 found no room: the storage ends with point 15's equations.
  EXPECT_EQ(SystemMatrix[28 * MaxUnknowns + 0], 15.0);
  EXPECT_EQ(SystemRhs[29], 31.0);
}

// A 400 dpi scan, rotated by about 1.5 degrees, slightly sheared, and mapped to
// sheet millimetres with an offset; the bilinear terms are small but present.
TEST(ComputeCorrection, RecoversARealisticTransform) {
  // At the far corner the bilinear term of X is 6388 * 9131 * 2.1e-9, about 0.12 and far above the
  // tolerance of 1e-11, so losing it would be noticed.
  const std::array<double, 8> truth = {0.06347, -0.00166, 2.1e-9, 12.5, 0.00171, 0.06352, -3.4e-9, -840.25};
  const double image[4][2] = {{212, 318}, {6410, 297}, {237, 9105}, {6388, 9131}};
  std::vector<PointRowText> rows;
  for (int r = 0; r < 4; ++r) {
    const long double x = image[r][0], y = image[r][1];
    const auto world = [&](int o) {
      return static_cast<double>(truth[o] * x + truth[o + 1] * y + truth[o + 2] * x * y + truth[o + 3]);
    };
    rows.push_back(Point(r + 1, x, y, world(0), world(4)));
  }

  const CorrectionResult result = computeCorrection(rows);

  ASSERT_EQ(result.status, SolveCode::Solved);
  const std::array<double, 8>& c = result.coefficients;
  for (int r = 0; r < 4; ++r) {
    const double x = image[r][0], y = image[r][1];
    const double wx = strToFloat(rows[r].wx), wy = strToFloat(rows[r].wy);
    EXPECT_NEAR(c[0] * x + c[1] * y + c[2] * x * y + c[3], wx, 1e-11) << "point " << r + 1;
    EXPECT_NEAR(c[4] * x + c[5] * y + c[6] * x * y + c[7], wy, 1e-11) << "point " << r + 1;
    EXPECT_EQ(result.residuals[r]->residual, "      0.000");
  }
  for (int k = 0; k < 8; ++k) {
    // The tolerance is relative because the coefficients range in size from 2.1e-9 to 840.25; a
    // fixed 1e-11 would let the smallest be off by about half a percent.
    EXPECT_NEAR(c[k], truth[k], 1e-11 * std::fabs(truth[k])) << "coefficient " << k;
  }
  EXPECT_EQ(result.coefficientTexts[0], "0.063470");
  EXPECT_EQ(result.coefficientTexts[7], "-840.250000");
}

}  // namespace
}  // namespace rl
