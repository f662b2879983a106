/*
 * Wraps open, read and write calls in loops that go on after EINTR and after short transfers, and
 * stop at the first other error. The Transfer loops take the address, the remaining length and the
 * offset of each call from the count in done, so a retry resumes exactly where the last call
 * stopped.
 */
#include "fileio/retrying_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace rl {

int openRetrying(const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int readToEnd(int fd, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

Transfer readAllAt(int fd, std::uint64_t pos, void* out, std::size_t n) {
  char* const to = static_cast<char*>(out);
  Transfer t;
  while (t.done < n) {
    // If 100 bytes are wanted at 50 and 30 arrive, the next call asks for 70 at 80.
    const ssize_t got = ::pread(fd, to + t.done, n - t.done, static_cast<off_t>(pos + t.done));
    // End of file leaves done below n with error still 0, which tells it from a failed read.
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      t.error = errno;
      break;
    }
    t.done += static_cast<std::size_t>(got);
  }
  return t;
}

namespace {

// The loop of writeAll and writeAllAt; write(fd, data, n, offset) is one call.
template <typename WriteCall>
Transfer writeLoop(std::string_view bytes, WriteCall write) {
  Transfer t;
  while (t.done < bytes.size()) {
    const ssize_t n = write(bytes.data() + t.done, bytes.size() - t.done, t.done);
    if (n < 0) {
      if (errno == EINTR) continue;
      t.error = errno;
      break;
    }
    if (n == 0) {
      t.error = EIO;
      break;
    }
    t.done += static_cast<std::size_t>(n);
  }
  return t;
}

}  // namespace

Transfer writeAll(int fd, std::string_view bytes) {
  // The offset goes unused because write() itself advances the descriptor's position.
  return writeLoop(bytes, [fd](const char* p, std::size_t n, std::size_t) { return ::write(fd, p, n); });
}

Transfer writeAllAt(int fd, std::uint64_t pos, std::string_view bytes) {
  return writeLoop(bytes, [fd, pos](const char* p, std::size_t n, std::size_t done) {
    return ::pwrite(fd, p, n, static_cast<off_t>(pos + done));
  });
}

}  // namespace rl
