#pragma once
// Why an image file cannot be read. The decoders and the row source raise it
// with the fault, the row and the decoder's reason; from these it makes both
// texts: the cause in English (what(), the command line and its report) and
// the Japanese line the windows show (userText()).
#include <cstdint>
#include <string>

#include "fault/fault.h"

namespace rl {

enum class ImageFault {
  CannotOpen,              // missing, unreadable, not a regular file
  NotAnImage,              // no known signature, or a header that is no image
  UnsupportedCompression,  // a compression the layer does not decode
  UnsupportedFormat,       // a legal but unsupported depth, layout or variant
  Truncated,               // the data ends before the last row
  Corrupt,                 // the data is there but cannot be decoded
  TooLarge,                // the claimed size exceeds the layer's limits
  OutOfMemory,
};

class ImageError : public Fault {
 public:
  // row: the first row that could not be decoded, or -1 when no row applies.
  // detail: a short reason from the decoder (ASCII or UTF-8), may be empty.
  explicit ImageError(ImageFault fault, std::int32_t row = -1, const std::string& detail = {});

  ImageFault fault() const { return fault_; }
  std::int32_t row() const { return row_; }

 private:
  ImageFault fault_;
  std::int32_t row_;
};

// The cause, e.g. "cannot read: the data ends at row 5120"; the detail, if
// any, follows in brackets.
std::string imageErrorCause(ImageFault fault, std::int32_t row, const std::string& detail);

// The log line for people, in UTF-8, e.g.
// "読み込めません: 行 5120 でデータが終わっています".
std::string imageErrorText(ImageFault fault, std::int32_t row, const std::string& detail);

}  // namespace rl
