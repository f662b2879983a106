#include "app/run/app_state.h"

namespace rl {

IKHandle ImageHandle = 0;
std::int32_t ImageWidth = 0;
std::int32_t ImageHeight = 0;
// Identity until the settings file or a correction solve says otherwise.
Coefficients CorrectionCoefficients = kIdentityCoefficients;
std::optional<ProjectiveParameters> CorrectionProjective;

}  // namespace rl
