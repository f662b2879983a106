#include "app/run/app_state.h"

namespace rl {

IKHandle ImageHandle = 0;
std::int32_t ImageWidth = 0;
std::int32_t ImageHeight = 0;
// Identity until the settings file or a correction solve says otherwise.
Coefficients CorrectionCoefficients = kIdentityCoefficients;
std::optional<ProjectiveParameters> CorrectionProjective;

Transform correctionTransform(bool correctionSwitch) {
  if (!correctionSwitch) return kNoTransform;
  if (CorrectionProjective) return {TransformKind::Projective, *CorrectionProjective};
  return {TransformKind::Bilinear, CorrectionCoefficients};
}

void setCorrectionTransform(const Transform& transform) {
  CorrectionCoefficients = transform.values;
  if (transform.kind == TransformKind::Projective)
    CorrectionProjective = transform.values;
  else
    CorrectionProjective.reset();
}

}  // namespace rl
