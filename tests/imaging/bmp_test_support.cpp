/*
 * Turns decoded rows of any of the three formats into plain colours, and builds expected pictures
 * in the same top-first shape, so that tests can compare the two directly whatever format the
 * decoder chose.
 */
#include "tests/imaging/bmp_test_support.h"

namespace rl::test {

Rgb rowColour(const RasterInfo& info, const std::uint8_t* row, int x) {
  switch (info.format) {
    case RowFormat::Bilevel:
      // The leftmost pixel is the high bit: x = 10 reads byte 1 shifted down by 5.
      return info.palette[(row[x / 8] >> (7 - x % 8)) & 1];
    case RowFormat::Indexed8:
      return info.palette[row[x]];
    case RowFormat::Rgb24:
      break;
  }
  return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
}

std::vector<std::vector<Rgb>> readColours(RowSource& source) {
  const RasterInfo& info = source.info();
  std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes(info)));
  std::vector<std::vector<Rgb>> out;
  // Rows come in sequence from wherever the source stands, so it must not have been read before.
  for (int y = 0; y < info.height; ++y) {
    source.readRow(row.data());
    std::vector<Rgb>& colours = out.emplace_back();
    for (int x = 0; x < info.width; ++x) colours.push_back(rowColour(info, row.data(), x));
  }
  return out;
}

std::vector<std::vector<Rgb>> imageColours(int width, int height,
                                           const std::function<Rgb(int x, int y)>& colour) {
  std::vector<std::vector<Rgb>> out(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out[static_cast<std::size_t>(y)].push_back(colour(x, y));
  return out;
}

std::string BmpFiles::write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = dir_.filePath(QString::fromStdString(name)).toStdString();
  // ASSERT_TRUE cannot be used in a function that returns a value, so the path is returned even
  // after a failed write.
  EXPECT_TRUE(writeBmpFile(path, bytes)) << path;
  return path;
}

}  // namespace rl::test
