/*
 * Converts dots per metre to dots per inch: 2835 gives 72.009, so 72; 10 gives 0.254, raised to 1.
 */
#include "imaging/resolution.h"

#include <cmath>

namespace rl {

namespace {

constexpr std::int32_t kDefaultDpi = 72;
constexpr long double kMetresPerInch = 0.0254L;

}  // namespace

std::int32_t dpiFromDotsPerMeter(int dotsPerMeter) {
  if (dotsPerMeter <= 0) return kDefaultDpi;
  const long double dpi = std::nearbyint(dotsPerMeter * kMetresPerInch);
  return dpi < 1 ? 1 : static_cast<std::int32_t>(dpi);
}

}  // namespace rl
