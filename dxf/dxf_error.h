#pragma once
// The one error the DXF output raises: a file that cannot be created, written
// or closed, or a value no DXF can hold. The cause names the file and carries the system's reason
// ("Cannot write plan.dxf: No space left on device"); the windows show the
// same in Japanese.
#include <string>
#include <string_view>

#include "fault/fault.h"

namespace rl {

enum class DxfAction { Create, Write, Close };

class DxfError : public Fault {
 public:
  DxfError(DxfAction action, const std::string& path, const std::string& reason);
  // A fault of the file the DXF is written through, as a DXF error.
  explicit DxfError(const Fault& fileFault) : Fault(FaultKind::Dxf, fileFault.what(), fileFault.userText()) {}
  // A value no DXF can hold (a coordinate mapped past the range of doubles):
  // a fault of the drawing, not of the file, so no file is named.
  static DxfError notFinite(int code, double value);

 private:
  DxfError(const std::string& cause, const std::string& userText) : Fault(FaultKind::Dxf, cause, userText) {}
};

}  // namespace rl
