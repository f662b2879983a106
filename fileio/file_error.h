#pragma once
// A file that could not be made, written or put in place.
#include <string>
#include <system_error>

#include "fault/fault.h"

namespace rl {

class FileError : public Fault {
 public:
  // what(): "Cannot <action> <path>: <the reason's message>"; the text for
  // people: "ファイルを書き出せません: <path> (<the reason's message>)".
  FileError(const std::string& action, const std::string& path, std::error_code reason);
  // reason the system's errno.
  FileError(const std::string& action, const std::string& path, int errorNumber)
      : FileError(action, path, std::error_code(errorNumber, std::generic_category())) {}

  const std::error_code& code() const noexcept { return code_; }

 private:
  std::error_code code_;
};

}  // namespace rl
