#include "imaging/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "imaging/image_error.h"

namespace rl {

OpenedFile openImageFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw ImageError(ImageFault::CannotOpen, -1, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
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
  error = 0;
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, out + done, n - done, static_cast<off_t>(pos + done));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace rl
