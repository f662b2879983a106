#include "dxf/dxf_error.h"

#include <cmath>

namespace rl {
namespace {

std::string_view verb(DxfAction action) {
  switch (action) {
    case DxfAction::Create:
      return "create";
    case DxfAction::Write:
      return "write";
    case DxfAction::Close:
      return "close";
  }
  // Only a value outside the enumerators gets here; leaving out a default lets compilers warn of
  // an unhandled action.
  return "write";
}

std::string_view japanese(DxfAction action) {
  switch (action) {
    case DxfAction::Create:
      return "DXFファイルを作成できません";
    case DxfAction::Write:
      return "DXFファイルに書き込めません";
    case DxfAction::Close:
      return "DXFファイルを閉じられません";
  }
  return "DXFファイルに書き込めません";
}

}  // namespace

DxfError::DxfError(DxfAction action, const std::string& path, const std::string& reason)
    : Fault(FaultKind::Dxf, "Cannot " + std::string(verb(action)) + " " + path + ": " + reason,
            std::string(japanese(action)) + ": " + path + " (" + reason + ")") {}

DxfError DxfError::notFinite(int code, double value) {
  const std::string what = std::isnan(value) ? "nan" : "inf";
  return DxfError(
      "a coordinate overflows: the value of group " + std::to_string(code) + " is not a finite number (" +
          what + ")",
      "座標が数の範囲を超えています（グループ " + std::to_string(code) + " の値が " + what + "）");
}

}  // namespace rl
