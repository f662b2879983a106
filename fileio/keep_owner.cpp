#include "fileio/keep_owner.h"

#include <unistd.h>

#include <cerrno>

namespace rl {
namespace {

bool refused(int error) { return error == EPERM || error == EINVAL; }

}  // namespace

int keepOwner(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return errno;
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return 0;
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return 0;
  if (!refused(errno)) return errno;
  // Not the owner, but perhaps still the group.
  if (now.st_gid == old.st_gid || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return 0;
  return refused(errno) ? 0 : errno;
}

}  // namespace rl
