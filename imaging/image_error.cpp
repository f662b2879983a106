/*
 * Maps each fault to its Japanese sentence, adding the row or the detail only where that sentence
 * has a place for it.
 */
#include "imaging/image_error.h"

namespace rl {

std::string imageErrorText(ImageFault fault, std::int32_t row, const std::string& detail) {
  // Row 0 is a real row and is named; only a negative row leaves the phrase out.
  const std::string at = row >= 0 ? "行 " + std::to_string(row) + " で" : std::string();
  const std::string because = detail.empty() ? std::string() : " (" + detail + ")";
  switch (fault) {
    case ImageFault::CannotOpen:
      return "ファイルを開けません" + because;
    case ImageFault::NotAnImage:
      return "画像ファイルではありません" + because;
    case ImageFault::UnsupportedCompression:
      return "未対応の圧縮形式です" + because;
    case ImageFault::UnsupportedFormat:
      return "未対応の画像形式です" + because;
    case ImageFault::Truncated:
      // Without a row, a word for "midway" fills the gap so the sentence still reads; detail is
      // not shown.
      return "読み込めません: " + (at.empty() ? std::string("途中で") : at) + "データが終わっています";
    case ImageFault::Corrupt:
      return "読み込めません: " + at + "データが壊れています" + because;
    case ImageFault::TooLarge:
      return "画像が大きすぎます" + because;
    case ImageFault::OutOfMemory:
      return "メモリが足りません";
  }
  return "読み込めません";
}

// The text is built from the parameters because the base class is constructed before fault_ and
// row_.
ImageError::ImageError(ImageFault fault, std::int32_t row, const std::string& detail)
    : Fault(FaultKind::Image, imageErrorText(fault, row, detail), imageErrorText(fault, row, detail)),
      fault_(fault),
      row_(row) {}

}  // namespace rl
