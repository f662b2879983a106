#pragma once
// The lower layer of DXF output: group-code/value pairs, each two CR LF
// ended lines, over a buffered OutputFile. The code line is right-aligned in
// three characters ("  0", " 10") unless written bare ("0"); real values are
// "%16.5f" with a period whatever the locale. Errors surface as DxfError.
#include <string>
#include <string_view>
#include <utility>

#include "dxf/fixed_format.h"
#include "dxf/output_file.h"

namespace rl {

class DxfPairWriter {
 public:
  // Creates (or replaces) the file; zeros says how real values that round
  // to zero are written.
  explicit DxfPairWriter(std::string path, ZeroSign zeros = ZeroSign::Kept)
      : file_(std::move(path)), zeros_(zeros) {}

  void text(int code, std::string_view value);      // value line as given
  void bareText(int code, std::string_view value);  // code line unpadded
  void real(int code, double value);                // value line "%16.5f"; DxfError unless finite
  void integer(int code, int value);                // value line "%6d"

  void close() { file_.close(); }
  std::int64_t size() const { return file_.size(); }

 private:
  OutputFile file_;
  ZeroSign zeros_;
};

}  // namespace rl
