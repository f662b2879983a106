#pragma once
// The one error the DXF output raises: a file that cannot be created, written
// or closed. The message names the file and carries the system's reason.
#include <stdexcept>

namespace rl {

class DxfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace rl
