#include "convert/conversion_options.h"

namespace rl {

Coefficients millimetreCoefficients(double dpiX, double dpiY, std::int32_t height) {
  const long double inch = 25.4L;
  Coefficients c{};
  c[0] = static_cast<double>(inch / dpiX);
  c[5] = static_cast<double>(-inch / dpiY);
  // 101 rows at 254 dpi give 10.
  c[7] = static_cast<double>((static_cast<long double>(height) - 1) * inch / dpiY);
  return c;
}

Transform millimetreTransform(double dpiX, double dpiY, std::int32_t height) {
  return {TransformKind::Bilinear, millimetreCoefficients(dpiX, dpiY, height)};
}

}  // namespace rl
