#include "geometry/transform.h"

namespace rl {

int minimumPoints(TransformKind kind) {
  switch (kind) {
    case TransformKind::Similarity:
      return 2;
    case TransformKind::Affine:
      return 3;
    case TransformKind::None:
      return 0;
    case TransformKind::Bilinear:
    case TransformKind::Projective:
    case TransformKind::BilinearLeastSquares:
      break;
  }
  return 4;
}

std::string transformLabel(TransformKind kind) {
  switch (kind) {
    case TransformKind::Similarity:
      return "相似";
    case TransformKind::Affine:
      return "アフィン";
    case TransformKind::Projective:
      return "射影";
    case TransformKind::BilinearLeastSquares:
      return "双一次（最小二乗）";
    case TransformKind::None:
      return "";
    case TransformKind::Bilinear:
      break;
  }
  return "双一次";
}

std::optional<TransformKind> parseTransformLabel(std::string_view label) {
  // A new kind must be listed here as well as in the switch, or its label will not parse. The
  // match is exact, and other text gives nullopt.
  for (const TransformKind kind : {TransformKind::Bilinear, TransformKind::Similarity, TransformKind::Affine,
                                   TransformKind::Projective, TransformKind::BilinearLeastSquares}) {
    if (label == transformLabel(kind)) return kind;
  }
  return std::nullopt;
}

}  // namespace rl
