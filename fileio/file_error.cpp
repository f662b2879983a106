/*
 * Builds both messages and the error code from one errno value, passed in so that later calls
 * cannot change it.
 */
#include "fileio/file_error.h"

#include <cstring>

namespace rl {

FileError::FileError(const std::string& action, const std::string& path, int errorNumber)
    : Fault(FaultKind::File, "Cannot " + action + " " + path + ": " + std::strerror(errorNumber),
            "ファイルを書き出せません: " + path + " (" + std::strerror(errorNumber) + ")"),
      code_(errorNumber, std::generic_category()) {}

}  // namespace rl
