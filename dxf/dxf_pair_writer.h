#pragma once
// The lower layer of DXF output: group-code/value pairs, each two CR LF
// ended lines, over a buffered OutputFile. The code line is right-aligned in
// three characters ("  0", " 10") unless written bare ("0"); real values are
// "%16.5f" with a period whatever the locale. Errors surface as DxfError.
#include <string>
#include <string_view>
#include <utility>

#include "dxf/output_file.h"

namespace rl {

class DxfPairWriter {
 public:
  // Creates (or replaces) the file.
  explicit DxfPairWriter(std::string path) : file_(std::move(path)) {}

  void text(int code, std::string_view value);      // value line as given
  void bareText(int code, std::string_view value);  // code line unpadded
  void real(int code, double value);                // value line "%16.5f"; DxfError unless finite

  void close() { file_.close(); }
  std::int64_t size() const { return file_.size(); }

 private:
  OutputFile file_;
};

}  // namespace rl
