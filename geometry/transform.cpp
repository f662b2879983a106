#include "geometry/transform.h"

namespace rl {

int minimumPoints(TransformKind kind) {
  switch (kind) {
    case TransformKind::Similarity:
      return 2;
    case TransformKind::Affine:
      return 3;
    case TransformKind::Bilinear:
    case TransformKind::Projective:
    case TransformKind::BilinearLeastSquares:
      break;
  }
  return 4;
}

}  // namespace rl
