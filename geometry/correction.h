#pragma once
// How pixel coordinates become world coordinates, evaluated here and nowhere
// else: either the pixels as they are with the rows counted upwards from the
// bottom row, or the bilinear correction
//   X = ((A·x + B·y) + (C·x)·y) + D,  Y = ((E·x + F·y) + (G·x)·y) + H
// in extended precision, rounded to double, or the projective map of
// geometry/transform.h. x is the column and y the row from the top.
#include <cstdint>

#include "geometry/coefficients.h"
#include "geometry/entities.h"
#include "geometry/transform.h"

namespace rl {

// One coordinate of the bilinear form: ((a·x + b·y) + (c·x)·y) + d.
double bilinearValue(double a, double b, double c, double d, double x, double y);

// The derivatives of the world position by the pixel column and row.
struct Jacobian {
  double xx = 1.0, xy = 0.0;  // dX/dx, dX/dy
  double yx = 0.0, yy = 1.0;  // dY/dx, dY/dy
  double determinant() const { return xx * yy - xy * yx; }
};

// The projective map's denominator p7·x + p8·y + 1 keeps one sign, never 0,
// over the pixels of a sheet of that size ([−½, width − ½] × [−½, height − ½]):
// otherwise its pole crosses the sheet, and a line across the pole maps to
// the wrong one of its two pieces.
bool poleOffSheet(const ProjectiveParameters& parameters, std::int32_t width, std::int32_t height);

class Correction {
 public:
  // X = x, Y = (height − 1) − y.
  static Correction flipRows(std::int32_t height);
  static Correction bilinear(const Coefficients& coefficients);
  static Correction projective(const ProjectiveParameters& parameters);
  // The one reader of a transform's values: the row flip of a sheet of
  // sheetHeight rows for none (which alone needs it), the projective map for
  // that kind, the bilinear form for the others.
  static Correction of(const Transform& transform, std::int32_t sheetHeight = 0);

  Vec2 map(Vec2 pixel) const;
  Jacobian jacobian(Vec2 pixel) const;

  // The plain flip of flipRows: X = x, Y = (height − 1) − y, scale 1.
  bool isRowFlip() const { return flip_; }
  // Every straight line stays straight (no x·y terms).
  bool isAffine() const;
  // Affine with equal scale in every direction (a rotation, a scale and a
  // shift, perhaps mirrored): circles stay circles.
  bool isSimilarity() const;
  // A segment from a to b maps to a straight segment: always under an
  // affine or a projective map, and under the bilinear one for rows and
  // columns.
  bool keepsStraight(Vec2 a, Vec2 b) const;
  // Defined over every pixel of a sheet of that size: always but for a
  // projective map whose pole crosses it (poleOffSheet).
  bool mapsSheet(std::int32_t width, std::int32_t height) const;

 private:
  bool flip_ = true;
  bool projective_ = false;  // c_ then holds p1..p8
  double height_ = 0.0;      // the flip's height − 1
  Coefficients c_ = kIdentityCoefficients;
};

}  // namespace rl
