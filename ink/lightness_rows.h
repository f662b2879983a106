#pragma once
// The rows of a source as their lightness L, one byte a pixel: the input
// side of every white rule that weighs lightness. An indexed or bilevel
// source's palette is turned into L once, not per pixel.
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/row_source.h"

namespace rl {

class LightnessRows {
 public:
  explicit LightnessRows(std::unique_ptr<RowSource> source);

  const RasterInfo& info() const { return source_->info(); }
  // Reads the source's next row into out, info().width bytes of L.
  void readRow(std::uint8_t* out);

 private:
  std::unique_ptr<RowSource> source_;
  std::uint8_t paletteL_[256] = {};
  std::vector<std::uint8_t> raw_;
};

}  // namespace rl
