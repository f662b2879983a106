#include "ink/lightness_rows.h"

#include "ink/ink_rows.h"

namespace rl {

LightnessRows::LightnessRows(std::unique_ptr<RowSource> source) : source_(std::move(source)) {
  const RasterInfo& info = source_->info();
  for (int i = 0; i < 256; ++i) {
    const Rgb c = info.palette[i];
    paletteL_[i] = lightness(c.r, c.g, c.b);
  }
  raw_.resize(static_cast<std::size_t>(rowBytes(info)));
}

void LightnessRows::readRow(std::uint8_t* out) {
  source_->readRow(raw_.data());
  const std::uint8_t* in = raw_.data();
  const std::int32_t width = info().width;
  switch (info().format) {
    case RowFormat::Bilevel:
      for (std::int32_t x = 0; x < width; ++x) out[x] = paletteL_[(in[x >> 3] >> (7 - (x & 7))) & 1];
      break;
    case RowFormat::Indexed8:
      for (std::int32_t x = 0; x < width; ++x) out[x] = paletteL_[in[x]];
      break;
    case RowFormat::Rgb24:
      for (std::int32_t x = 0; x < width; ++x) out[x] = lightness(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
      break;
  }
}

}  // namespace rl
