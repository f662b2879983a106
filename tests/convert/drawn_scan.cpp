#include "tests/convert/drawn_scan.h"

#include <cstdint>
#include <utility>

#include "tests/ink/memory_rows.h"

namespace rl::testing {

std::unique_ptr<RowSource> drawnScan(int width, int height, const std::vector<Primitive>& primitives) {
  const BitSheet sheet = renderSheet(width, height, primitives);
  std::vector<std::uint8_t> values(static_cast<std::size_t>(width) * height, 255);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (sheet.get(x, y)) values[static_cast<std::size_t>(y) * width + x] = 0;
  return grayRows(width, height, std::move(values));
}

}  // namespace rl::testing
