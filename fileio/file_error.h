#pragma once
// A file that could not be made, written or put in place.
#include <string>
#include <system_error>

#include "fault/fault.h"

namespace rl {

class FileError : public Fault {
 public:
  // what(): "Cannot <action> <path>: <the system's reason for errorNumber>";
  // the text for people: "ファイルを書き出せません: <path> (<reason>)".
  FileError(const std::string& action, const std::string& path, int errorNumber);

  const std::error_code& code() const noexcept { return code_; }

 private:
  std::error_code code_;
};

}  // namespace rl
