#include "fileio/paths.h"

#include <cstddef>
#include <random>

namespace rl {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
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
