/*
 * Works out a row's packed size in 64 bits, so tripling the largest 32-bit width cannot overflow.
 */
#include "imaging/row_source.h"

namespace rl {

std::int64_t rowBytes(const RasterInfo& info) {
  const std::int64_t w = info.width;
  switch (info.format) {
    case RowFormat::Bilevel:
      return (w + 7) / 8;
    case RowFormat::Indexed8:
      return w;
    case RowFormat::Rgb24:
      return 3 * w;
  }
  return 0;
}

}  // namespace rl
