/*
 * Makes sample data for TIFF fixtures and reads decoded files back for comparison. fillSamples
 * fills a fixture whose layout is already set, and premultiplyByAlpha may then adjust the colours;
 * after the file is written, decodeTiff collects all its rows and colourAt turns a position in
 * them into a colour.
 */
#include "tests/imaging/tiff_test_rows.h"

#include <cstring>

#include "imaging/tiff/tiff_rows.h"

namespace rl::test {

DecodedTiff decodeTiff(const std::string& path) {
  const auto source = openTiffRows(path);
  DecodedTiff decoded;
  decoded.info = source->info();
  // Rows are read from top to bottom, each into its own buffer of the size the decoder's info asks
  // for.
  const auto bytes = static_cast<std::size_t>(rowBytes(decoded.info));
  for (int y = 0; y < decoded.info.height; ++y) {
    // Filled with a marker so that bytes the decoder leaves alone show.
    std::vector<std::uint8_t> row(bytes, 0xA5);
    source->readRow(row.data());
    decoded.rows.push_back(std::move(row));
  }
  return decoded;
}

Rgb colourAt(const DecodedTiff& decoded, int x, int y) {
  const std::vector<std::uint8_t>& row = decoded.rows[static_cast<std::size_t>(y)];
  switch (decoded.info.format) {
    case RowFormat::Bilevel:
      // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5. The bit
      // selects one of two palette entries.
      return decoded.info.palette[(row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1];
    case RowFormat::Indexed8:
      return decoded.info.palette[row[static_cast<std::size_t>(x)]];
    case RowFormat::Rgb24:
      break;
  }
  const std::uint8_t* p = row.data() + 3 * static_cast<std::size_t>(x);
  return {p[0], p[1], p[2]};
}

// The same seed gives the same samples. Old data is replaced, and zeroing it first matters since
// small samples are ORed in.
void fillSamples(TiffFixture& fixture, unsigned seed, bool smooth) {
  const std::size_t lineBytes = tiffLineBytes(fixture);
  fixture.data.assign(lineBytes * static_cast<std::size_t>(fixture.height), 0);
  const std::uint32_t max = fixture.bits >= 32 ? 0xFFFFFFFFu : (1u << fixture.bits) - 1;
  std::uint32_t state = seed * 2654435761u + 1;
  for (int y = 0; y < fixture.height; ++y) {
    std::uint8_t* line = fixture.data.data() + lineBytes * static_cast<std::size_t>(y);
    for (int x = 0; x < fixture.width; ++x)
      for (int s = 0; s < fixture.samples; ++s) {
        state = state * 1664525u + 1013904223u;
        // The value comes from above the low 8 bits of the state. The top 4 bits decide whether it
        // is replaced, so about one sample in 16 becomes 0 and one in 16 the maximum.
        std::uint32_t v = (state >> 8) & max;
        if (smooth)
          v = static_cast<std::uint32_t>((x * 4 + y * 3 + s * 70) % 256) * max / 255;
        else if ((state >> 28) == 0)
          v = 0;
        else if ((state >> 28) == 1)
          v = max;
        const std::size_t i = static_cast<std::size_t>(x) * static_cast<std::size_t>(fixture.samples) +
                              static_cast<std::size_t>(s);
        if (fixture.bits == 32) {
          std::memcpy(line + 4 * i, &v, 4);
        } else if (fixture.bits == 16) {
          const auto w = static_cast<std::uint16_t>(v);
          std::memcpy(line + 2 * i, &w, 2);
        } else if (fixture.bits == 8) {
          line[i] = static_cast<std::uint8_t>(v);
        } else {
          const std::size_t bit = i * static_cast<std::size_t>(fixture.bits);
          line[bit / 8] = static_cast<std::uint8_t>(line[bit / 8] | (v << (8 - fixture.bits - bit % 8)));
        }
      }
    // Bits past the last pixel are set: the decoder must clear them.
    const std::size_t usedBits =
        static_cast<std::size_t>(fixture.width) * static_cast<std::size_t>(fixture.bits * fixture.samples);
    // At 37 bits a row, 0xFF >> 5 sets the last three bits of byte 4.
    if (usedBits % 8)
      line[lineBytes - 1] = static_cast<std::uint8_t>(line[lineBytes - 1] | (0xFFu >> (usedBits % 8)));
  }
}

// The alpha must be the sample right after the colours. Division rounds down: 200 at alpha 128
// becomes 25600 / 255 = 100.
void premultiplyByAlpha(TiffFixture& fixture, int colourSamples) {
  const std::size_t n = static_cast<std::size_t>(fixture.width) * static_cast<std::size_t>(fixture.height);
  const auto stride = static_cast<std::size_t>(fixture.samples);
  for (std::size_t i = 0; i < n; ++i) {
    if (fixture.bits == 8) {
      std::uint8_t* p = fixture.data.data() + i * stride;
      for (int c = 0; c < colourSamples; ++c) p[c] = static_cast<std::uint8_t>(p[c] * p[colourSamples] / 255);
    } else {
      // Any depth other than 8 is treated as 16 bits, with at most 8 samples a pixel. The product
      // is taken in 32 unsigned bits because 65535 × 65535 overflows an int.
      std::uint16_t p[8];
      std::memcpy(p, fixture.data.data() + 2 * i * stride, 2 * stride);
      for (int c = 0; c < colourSamples; ++c)
        p[c] = static_cast<std::uint16_t>(std::uint32_t{p[c]} * p[colourSamples] / 65535u);
      std::memcpy(fixture.data.data() + 2 * i * stride, p, 2 * stride);
    }
  }
}

}  // namespace rl::test
