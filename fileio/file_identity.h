#pragma once
// Which file a name reaches: its device and inode, symbolic links followed,
// so that every name of one file ("a", "./a", a link, a hard link) gives the
// same identity and names of different files never do.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace rl {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// nullopt when nothing can be reached at path (or through fd).
std::optional<FileIdentity> identityOf(const std::string& path);
std::optional<FileIdentity> identityOf(int fd);

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& id) const {
    return std::hash<dev_t>()(id.device) * 31 + std::hash<ino_t>()(id.inode);
  }
};

}  // namespace rl
