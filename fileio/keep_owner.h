#pragma once
// A file written anew in the place of another keeps the old one's owner and
// group, as far as this process may give them: root gives both; an ordinary
// user can give only a group it belongs to, and keeps its own otherwise.
#include <sys/stat.h>

namespace rl {

// Gives the file open at fd the owner and group of old. 0 when given, or
// when the system refuses this process (EPERM, or EINVAL for an owner this
// user namespace cannot name); else the errno.
int keepOwner(int fd, const struct stat& old);

}  // namespace rl
