#pragma once
// Opening an image file for a decoder: read-only and without blocking, so a
// FIFO never stalls the program, and only when it is a regular file.
#include <cstdint>
#include <string>

namespace rl {

struct OpenedFile {
  int fd = -1;  // the caller closes it
  std::uint64_t size = 0;
};

// Throws ImageError(CannotOpen) with the system's reason, or "not a regular
// file" for folders, FIFOs and devices.
OpenedFile openImageFile(const std::string& path);

}  // namespace rl
