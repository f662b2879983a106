#pragma once
// Application-wide state shared by the main window, the conversion run and the
// calibration window. Each item exists once and is zero when the process starts.
#include <array>
#include <cstdint>

#include "imaging/imagekit.h"

namespace rl {

// The one loaded image; whoever loads a new one frees this one first.
extern IKHandle ImageHandle;
// Size of the image last opened by the settings button.
extern std::int32_t ImageWidth;
extern std::int32_t ImageHeight;

// X = A x + B y + C x y + D, Y = E x + F y + G x y + H; indices 0..7 = A..H.
using Coefficients = std::array<double, 8>;
inline constexpr Coefficients IdentityCoefficients{1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
extern Coefficients CorrectionCoefficients;

}  // namespace rl
