/*
 * Turns errors into report words and window text, telling a Fault from other exceptions by its
 * runtime type.
 */
#include "fault/fault.h"

namespace rl {

std::string_view faultKindName(FaultKind kind) {
  switch (kind) {
    case FaultKind::Image:
      return "image";
    case FaultKind::Dxf:
      return "dxf";
    case FaultKind::Settings:
      return "settings";
    case FaultKind::Usage:
      return "usage";
    case FaultKind::File:
      return "file";
  }
  // Reached only by a value outside the enumerators.
  return "file";
}

std::string userTextOf(const std::exception& error) {
  if (const auto* fault = dynamic_cast<const Fault*>(&error)) return fault->userText();
  return error.what();
}

}  // namespace rl
