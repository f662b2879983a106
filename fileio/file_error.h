#pragma once
// A file that could not be made, written or put in place.
#include <stdexcept>
#include <string>
#include <system_error>

namespace rl {

class FileError : public std::runtime_error {
 public:
  // what(): "Cannot <action> <path>: <the system's reason for errorNumber>".
  FileError(const std::string& action, const std::string& path, int errorNumber);

  const std::error_code& code() const noexcept { return code_; }

 private:
  std::error_code code_;
};

}  // namespace rl
