#include "imaging/image_error.h"

namespace rl {
namespace {

struct Wording {
  std::string cause;     // English
  std::string userText;  // Japanese
};

// Both texts of a fault side by side, so that neither is changed alone.
Wording wordingOf(ImageFault fault, std::int32_t row, const std::string& detail) {
  const std::string number = std::to_string(row);
  const bool atRow = row >= 0;
  const std::string because = detail.empty() ? std::string() : " (" + detail + ")";
  switch (fault) {
    case ImageFault::CannotOpen:
      return {"cannot open the file" + because, "ファイルを開けません" + because};
    case ImageFault::NotAnImage:
      return {"not an image file" + because, "画像ファイルではありません" + because};
    case ImageFault::UnsupportedCompression:
      return {"unsupported compression" + because, "未対応の圧縮形式です" + because};
    case ImageFault::UnsupportedFormat:
      return {"unsupported image format" + because, "未対応の画像形式です" + because};
    case ImageFault::Truncated:
      // The people's line never carried the decoder's reason for a cut file.
      return {"cannot read: the data ends " + (atRow ? "at row " + number : std::string("early")) + because,
              "読み込めません: " + (atRow ? "行 " + number + " で" : std::string("途中で")) +
                  "データが終わっています"};
    case ImageFault::Corrupt:
      return {"cannot read: the data is corrupt" + (atRow ? " at row " + number : std::string()) + because,
              "読み込めません: " + (atRow ? "行 " + number + " で" : std::string()) + "データが壊れています" +
                  because};
    case ImageFault::TooLarge:
      return {"the image is too large" + because, "画像が大きすぎます" + because};
    case ImageFault::OutOfMemory:
      return {"out of memory" + because, "メモリが足りません"};
  }
  return {"cannot read" + because, "読み込めません"};
}

}  // namespace

std::string imageErrorCause(ImageFault fault, std::int32_t row, const std::string& detail) {
  return wordingOf(fault, row, detail).cause;
}

std::string imageErrorText(ImageFault fault, std::int32_t row, const std::string& detail) {
  return wordingOf(fault, row, detail).userText;
}

ImageError::ImageError(ImageFault fault, std::int32_t row, const std::string& detail)
    : Fault(FaultKind::Image, imageErrorCause(fault, row, detail), imageErrorText(fault, row, detail)),
      fault_(fault),
      row_(row) {}

}  // namespace rl
