#include "cli/cli_output.h"

#include <utility>

#include "dxf/dxf_error.h"
#include "fileio/file_error.h"

namespace rl {

PendingDxfOutput::PendingDxfOutput(std::string finalPath) try : output_(std::move(finalPath)) {
} catch (const FileError& e) {
  throw DxfError(e);
}

void PendingDxfOutput::commit() {
  try {
    output_.commit();
  } catch (const FileError& e) {
    throw DxfError(e);
  }
}

}  // namespace rl
