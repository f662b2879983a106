#pragma once
// The reason given where a regular file should be and something else is: a
// folder, a FIFO, a device, a socket.
#include <sys/types.h>

#include <system_error>

namespace rl {

// EISDIR for a folder, else "Not a regular file".
std::error_code notARegularFile(mode_t mode);

}  // namespace rl
