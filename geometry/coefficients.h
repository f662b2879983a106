#pragma once
// The eight coefficients of the correction X = A x + B y + C x y + D,
// Y = E x + F y + G x y + H; indices 0..7 = A..H.
#include <array>

namespace rl {

using Coefficients = std::array<double, 8>;
inline constexpr Coefficients kIdentityCoefficients{1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0};

}  // namespace rl
