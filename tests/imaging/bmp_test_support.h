#pragma once
// Shared by the BMP decoder's tests: a folder for the fixture files, and the
// colours of decoded rows.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/row_source.h"
#include "tests/imaging/bmp_fixture.h"

namespace rl {

inline void PrintTo(const Rgb& c, std::ostream* os) {
  *os << '(' << +c.r << ", " << +c.g << ", " << +c.b << ')';
}

namespace test {

// The colour of pixel x of a decoded row.
Rgb rowColour(const RasterInfo& info, const std::uint8_t* row, int x);

// Every row's colours, top to bottom.
std::vector<std::vector<Rgb>> readColours(RowSource& source);

// The colours of an image of width × height whose pixel (x, y) is colour(x, y).
std::vector<std::vector<Rgb>> imageColours(int width, int height,
                                           const std::function<Rgb(int x, int y)>& colour);

class BmpFiles : public ::testing::Test {
 protected:
  // Writes the fixture (or bytes) under name and returns its path.
  std::string write(const std::string& name, const BmpFixture& bmp) { return write(name, bmpBytes(bmp)); }
  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes);

  QTemporaryDir dir_;
};

}  // namespace test
}  // namespace rl
