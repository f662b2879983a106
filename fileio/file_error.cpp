#include "fileio/file_error.h"

#include <cstring>

namespace rl {

FileError::FileError(const std::string& action, const std::string& path, int errorNumber)
    : std::runtime_error("Cannot " + action + " " + path + ": " + std::strerror(errorNumber)),
      code_(errorNumber, std::generic_category()) {}

}  // namespace rl
