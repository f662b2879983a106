#pragma once
// ASCII DXF output: a fixed prologue, one LINE entity per call, a fixed
// epilogue, CR LF line ends. Two layers: a group-code/value pair writer over a
// buffered file, and the entities above it. Every failure (create, write,
// close) throws DxfError carrying the file name and the system's message.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace rl {

class DxfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DxfFile {
 public:
  // Creates (or replaces) the file. path is in the file system's encoding.
  explicit DxfFile(const std::string& path);
  ~DxfFile();  // closes without reporting; call Close() to learn of errors
  DxfFile(const DxfFile&) = delete;
  DxfFile& operator=(const DxfFile&) = delete;

  void WriteDxfPrologue();
  void WriteDxfLine(const std::string& layer, double x1, double y1, double x2, double y2);
  void WriteDxfEpilogue();
  void Close();

 private:
  // implementation detail, chosen by the writer
  struct Impl;
  Impl* impl_;
};

}  // namespace rl
