#pragma once
// Opening an image file for a decoder: read-only and without blocking, so a
// FIFO never stalls the program, and only when it is a regular file.
#include <cstddef>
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

// Reads up to n bytes at pos, retrying interrupted and short reads; returns
// the bytes read (fewer at the end of the file). On a read error returns
// what was read before it and sets error to errno (0 otherwise).
std::size_t readFileAt(int fd, std::uint64_t pos, std::uint8_t* out, std::size_t n, int& error);

}  // namespace rl
