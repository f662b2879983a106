#include "fileio/durable_rename.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "fileio/paths.h"
#include "fileio/retrying_calls.h"
#include "fileio/unique_fd.h"

namespace rl {
namespace {

// Gives the unnamed file at fd a fresh name beside target; empty with errno
// set when none could be made.
std::string linkUnnamed(int fd, const std::string& target) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = target + "." + randomTag();
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace

std::optional<RenameFailure> renameDurably(int fd, const std::string& from, const std::string& to) {
  if (::fsync(fd) != 0) return RenameFailure{RenameFailure::Step::Flush, errno};
  // The unnamed file is named only now and renamed at once: a writer killed
  // in between leaves a name behind.
  const std::string name = from.empty() ? linkUnnamed(fd, to) : from;
  if (name.empty()) return RenameFailure{RenameFailure::Step::Rename, errno};
  if (::rename(name.c_str(), to.c_str()) != 0) {
    const int error = errno;
    if (from.empty()) ::unlink(name.c_str());
    return RenameFailure{RenameFailure::Step::Rename, error};
  }
  UniqueFd folder(openRetrying(folderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) ::fsync(folder.get());
  return std::nullopt;
}

}  // namespace rl
