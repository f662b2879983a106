/*
 * Opens regular files and reads them at given offsets, reporting a failed open by exception and a
 * failed read by error number.
 */
#include "imaging/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fileio/retrying_calls.h"
#include "imaging/image_error.h"

namespace rl {

OpenedFile openImageFile(const std::string& path) {
  const int fd = openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw ImageError(ImageFault::CannotOpen, -1, std::strerror(errno));
  struct stat st {};
  // Asking the descriptor and not the path checks the very file that was opened, even if the path
  // is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    // close() may overwrite errno, so it is saved first.
    const int error = errno;
    ::close(fd);
    throw ImageError(ImageFault::CannotOpen, -1, std::strerror(error));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw ImageError(ImageFault::CannotOpen, -1, "not a regular file");
  }
  return {fd, static_cast<std::uint64_t>(st.st_size)};
}

std::size_t readFileAt(int fd, std::uint64_t pos, std::uint8_t* out, std::size_t n, int& error) {
  const Transfer t = readAllAt(fd, pos, out, n);
  error = t.error;
  return t.done;
}

}  // namespace rl
