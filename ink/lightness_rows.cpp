#include "ink/lightness_rows.h"

namespace rl {

LightnessRows::LightnessRows(std::unique_ptr<RowSource> source) : source_(std::move(source)) {
  const RasterInfo& info = source_->info();
  for (int i = 0; i < 256; ++i) {
    const Rgb c = info.palette[i];
    paletteL_[i] = lightness(c.r, c.g, c.b);
  }
  raw_.resize(static_cast<std::size_t>(rowBytes(info)));
}

}  // namespace rl
