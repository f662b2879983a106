#pragma once
// Application-wide state shared by the main window, the conversion run and the
// calibration window. Each item exists once and is zero when the process starts.
#include <array>
#include <cstdint>
#include <optional>

#include "geometry/coefficients.h"
#include "geometry/transform.h"
#include "imaging/kit/imagekit.h"

namespace rl {

// The one loaded image; whoever loads a new one frees this one first.
extern IKHandle ImageHandle;
// Size of the image last opened by the settings button.
extern std::int32_t ImageWidth;
extern std::int32_t ImageHeight;

extern Coefficients CorrectionCoefficients;
// Set while the calibration is a projective map: it then replaces the
// coefficients.
extern std::optional<ProjectiveParameters> CorrectionProjective;

// The two globals read and set as one transform, here and nowhere else: the
// calibration they hold (projective, or the bilinear form of the
// coefficients), and none while the correction switch is off.
Transform correctionTransform(bool correctionSwitch);
// A calibration's values into the coefficients (as the original's A..H), its
// projective map, or none, into CorrectionProjective.
void setCorrectionTransform(const Transform& transform);

}  // namespace rl
