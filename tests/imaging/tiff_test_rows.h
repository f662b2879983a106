#pragma once
// Decoding helpers shared by the TIFF decoder's tests: every row of a source,
// the colour of a pixel, pixel data to fill fixtures with.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/row_source.h"
#include "tests/imaging/tiff_fixtures.h"

namespace rl::test {

struct DecodedTiff {
  RasterInfo info;
  std::vector<std::vector<std::uint8_t>> rows;
};

// Opens path with openTiffRows and reads every row (throws ImageError).
DecodedTiff decodeTiff(const std::string& path);

// The colour of pixel (x, y) of decoded rows.
Rgb colourAt(const DecodedTiff& decoded, int x, int y);

// Fills fixture.data with varied samples, a good share of them 0 and the
// largest value; smooth gradients instead when `smooth` (for JPEG).
void fillSamples(TiffFixture& fixture, unsigned seed, bool smooth = false);

// Scales the colour samples of fixture.data by the alpha sample after them,
// as premultiplied (associated) alpha requires.
void premultiplyByAlpha(TiffFixture& fixture, int colourSamples);

}  // namespace rl::test
