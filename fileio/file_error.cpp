#include "fileio/file_error.h"

namespace rl {

FileError::FileError(const std::string& action, const std::string& path, std::error_code reason)
    : Fault(FaultKind::File, "Cannot " + action + " " + path + ": " + reason.message(),
            "ファイルを書き出せません: " + path + " (" + reason.message() + ")"),
      code_(reason) {}

}  // namespace rl
