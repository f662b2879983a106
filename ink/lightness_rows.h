#pragma once
// The rows of a source as their lightness L, one byte a pixel: the input
// side of every white rule that weighs lightness. An indexed or bilevel
// source's palette is turned into L once, not per pixel.
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/row_source.h"
#include "ink/ink_rows.h"

namespace rl {

class LightnessRows {
 public:
  explicit LightnessRows(std::unique_ptr<RowSource> source);

  const RasterInfo& info() const { return source_->info(); }
  // Reads the source's next row into out, info().width bytes of L.
  void readRow(std::uint8_t* out) {
    readRow([out](std::int32_t x, std::uint8_t l) { out[x] = l; });
  }
  // Reads the source's next row, handing each pixel's L to take(x, l) in
  // order, for a stage that folds it in on the way.
  template <typename Take>
  void readRow(Take take) {
    source_->readRow(raw_.data());
    const std::uint8_t* in = raw_.data();
    const std::int32_t width = info().width;
    switch (info().format) {
      case RowFormat::Bilevel:
        for (std::int32_t x = 0; x < width; ++x) take(x, paletteL_[(in[x >> 3] >> (7 - (x & 7))) & 1]);
        break;
      case RowFormat::Indexed8:
        for (std::int32_t x = 0; x < width; ++x) take(x, paletteL_[in[x]]);
        break;
      case RowFormat::Rgb24:
        for (std::int32_t x = 0; x < width; ++x) take(x, lightness(in[3 * x], in[3 * x + 1], in[3 * x + 2]));
        break;
    }
  }

 private:
  std::unique_ptr<RowSource> source_;
  std::uint8_t paletteL_[256] = {};
  std::vector<std::uint8_t> raw_;
};

}  // namespace rl
