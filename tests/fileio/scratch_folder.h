#pragma once
// Small file helpers for the fileio tests, without Qt.
#include <string>
#include <vector>

namespace rl::test {

// A fresh folder under the system's temporary folder, removed with all its
// content at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Names in the folder, sorted (hidden ones included).
  std::vector<std::string> entries() const;

 private:
  std::string path_;
};

// The file's bytes; empty when it cannot be read.
std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

}  // namespace rl::test
