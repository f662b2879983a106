#include "fileio/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <random>

namespace rl {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string finalTarget(std::string path) {
  // Links followed before a chain counts as a loop, as the kernel's limit.
  constexpr int kMaxLinkHops = 40;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || n >= PATH_MAX) return path;
    link.resize(static_cast<size_t>(n));
    path = link.front() == '/' ? link : folderOf(path) + '/' + link;
  }
  return path;
}

std::string randomTag() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  // Drawn afresh each time, so that forked processes do not share a sequence.
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string tag(6, 'x');
  for (char& c : tag) c = kLetters[pick(random)];
  return tag;
}

}  // namespace rl
