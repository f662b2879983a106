#pragma once
// The one error the DXF output raises: a file that cannot be created, written
// or closed. The cause names the file and carries the system's reason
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
};

}  // namespace rl
