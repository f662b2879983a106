// An image fault gives the command line an English cause and the windows
// their Japanese line, both from the fault, the row and the decoder's reason.
#include "imaging/image_error.h"

#include <gtest/gtest.h>

namespace rl {
namespace {

TEST(ImageError, EachFaultHasItsCauseAndItsTextForPeople) {
  const struct {
    ImageFault fault;
    std::int32_t row;
    const char* detail;
    const char* cause;
    const char* userText;
  } cases[] = {
      {ImageFault::CannotOpen, -1, "No such file or directory",
       "cannot open the file (No such file or directory)",
       "ファイルを開けません (No such file or directory)"},
      {ImageFault::NotAnImage, -1, "", "not an image file", "画像ファイルではありません"},
      {ImageFault::UnsupportedCompression, -1, "JBIG", "unsupported compression (JBIG)",
       "未対応の圧縮形式です (JBIG)"},
      {ImageFault::UnsupportedFormat, -1, "64-bit BMP", "unsupported image format (64-bit BMP)",
       "未対応の画像形式です (64-bit BMP)"},
      {ImageFault::Truncated, 5120, "", "cannot read: the data ends at row 5120",
       "読み込めません: 行 5120 でデータが終わっています"},
      // The people's line never carried the reason of a cut file; the cause does.
      {ImageFault::Truncated, -1, "BMP header", "cannot read: the data ends early (BMP header)",
       "読み込めません: 途中でデータが終わっています"},
      {ImageFault::Corrupt, 7, "IDAT CRC error", "cannot read: the data is corrupt at row 7 (IDAT CRC error)",
       "読み込めません: 行 7 でデータが壊れています (IDAT CRC error)"},
      {ImageFault::Corrupt, -1, "", "cannot read: the data is corrupt",
       "読み込めません: データが壊れています"},
      {ImageFault::TooLarge, -1, "row too long", "the image is too large (row too long)",
       "画像が大きすぎます (row too long)"},
      {ImageFault::OutOfMemory, -1, "", "out of memory", "メモリが足りません"},
  };
  for (const auto& c : cases) {
    const ImageError e(c.fault, c.row, c.detail);
    EXPECT_EQ(e.kind(), FaultKind::Image) << c.cause;
    EXPECT_STREQ(e.what(), c.cause);
    EXPECT_EQ(e.userText(), c.userText) << c.cause;
  }
}

}  // namespace
}  // namespace rl
