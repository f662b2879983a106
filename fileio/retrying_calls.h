#pragma once
// The system calls that a signal can cut short, carried through to the end.
// A handler installed without SA_RESTART makes a blocked call fail with
// EINTR, and a transfer may move fewer bytes than asked at any time; both
// are retried here. Any other failure is handed back as its errno, unchanged.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rl {

// open(2), again for as long as a signal interrupts it: the descriptor, or -1
// with errno set.
int openRetrying(const char* path, int flags, mode_t mode = 0);

// How far a transfer got: the bytes moved, and the errno of the call that
// stopped it (0 when no call failed).
struct Transfer {
  std::size_t done = 0;
  int error = 0;
};

// Appends everything from the descriptor's position to the end of the file
// to bytes. 0 when the end was reached, else the errno (bytes then holds
// what was read before).
int readToEnd(int fd, std::string& bytes);

// Reads n bytes at pos into out, without moving the descriptor's position;
// fewer only at the end of the file or on an error.
Transfer readAllAt(int fd, std::uint64_t pos, void* out, std::size_t n);

// Writes all of bytes at the descriptor's position, or at pos without moving
// it. A write that moves nothing and gives no reason counts as EIO, so that
// a device that stops taking bytes cannot hold the caller forever.
Transfer writeAll(int fd, std::string_view bytes);
Transfer writeAllAt(int fd, std::uint64_t pos, std::string_view bytes);

}  // namespace rl
