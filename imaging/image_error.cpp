#include "imaging/image_error.h"

namespace rl {

std::string imageErrorCause(ImageFault fault, std::int32_t row, const std::string& detail) {
  const std::string at = row >= 0 ? " at row " + std::to_string(row) : std::string();
  const std::string because = detail.empty() ? std::string() : " (" + detail + ")";
  switch (fault) {
    case ImageFault::CannotOpen:
      return "cannot open the file" + because;
    case ImageFault::NotAnImage:
      return "not an image file" + because;
    case ImageFault::UnsupportedCompression:
      return "unsupported compression" + because;
    case ImageFault::UnsupportedFormat:
      return "unsupported image format" + because;
    case ImageFault::Truncated:
      return "cannot read: the data ends" + (at.empty() ? std::string(" early") : at) + because;
    case ImageFault::Corrupt:
      return "cannot read: the data is corrupt" + at + because;
    case ImageFault::TooLarge:
      return "the image is too large" + because;
    case ImageFault::OutOfMemory:
      return "out of memory" + because;
  }
  return "cannot read" + because;
}

std::string imageErrorText(ImageFault fault, std::int32_t row, const std::string& detail) {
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

ImageError::ImageError(ImageFault fault, std::int32_t row, const std::string& detail)
    : Fault(FaultKind::Image, imageErrorCause(fault, row, detail), imageErrorText(fault, row, detail)),
      fault_(fault),
      row_(row) {}

}  // namespace rl
