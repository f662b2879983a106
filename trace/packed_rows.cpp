#include "trace/packed_rows.h"

namespace rl::centerline {
namespace {

std::size_t numberBytes(std::uint32_t v) {
  std::size_t bytes = 1;
  for (; v >= 0x80; v >>= 7) ++bytes;
  return bytes;
}

// Writes v at `at`; returns past it.
std::uint8_t* putNumber(std::uint8_t* at, std::uint32_t v) {
  while (v >= 0x80) {
    *at++ = static_cast<std::uint8_t>(v | 0x80);
    v >>= 7;
  }
  *at++ = static_cast<std::uint8_t>(v);
  return at;
}

// Moves `at` past the number, so it must stand on a number's first byte.
std::uint32_t takeNumber(const std::uint8_t*& at) {
  std::uint32_t v = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t b = *at++;
    v |= static_cast<std::uint32_t>(b & 0x7f) << shift;
    if ((b & 0x80) == 0) return v;
  }
}

// Calls visit(begin, end) for each run of row y, left to right, until it returns false.
template <typename Visit>
void forEachRun(const std::vector<std::size_t>& rowStart, const std::vector<std::uint8_t>& bytes,
                std::int32_t y, Visit visit) {
  const std::uint8_t* at = bytes.data() + rowStart[static_cast<std::size_t>(y)];
  const std::uint8_t* end = bytes.data() + rowStart[static_cast<std::size_t>(y) + 1];
  std::int32_t x = 0;
  while (at < end) {
    const auto begin = x + static_cast<std::int32_t>(takeNumber(at));
    x = begin + static_cast<std::int32_t>(takeNumber(at)) + 1;
    if (!visit(begin, x)) return;
  }
}

// Sets pixels [begin, end) of a row.
void fillRun(InkWord* row, std::int32_t begin, std::int32_t end) {
  // The run must not be empty. Using end − 1 keeps a run that ends on a word boundary out of the
  // next word: [60, 70) sets bits 60 to 63 of word 0 and 0 to 5 of word 1.
  std::int32_t i = begin >> 6;
  const std::int32_t last = (end - 1) >> 6;
  const InkWord head = ~InkWord{0} << (begin & 63);
  const InkWord tail = ~InkWord{0} >> (63 - ((end - 1) & 63));
  if (i == last) {
    row[i] |= head & tail;
    return;
  }
  row[i++] |= head;
  for (; i < last; ++i) row[i] = ~InkWord{0};
  row[last] |= tail;
}

}  // namespace

PackedRows::PackedRows(const BitRaster& raster, WorkPool& pool, const TraceParameters::Work::Bands& shape,
                       TraceGate& gate)
    : width_(raster.width()), height_(raster.height()), rowStart_(static_cast<std::size_t>(height_) + 1, 0) {
  const std::vector<std::int32_t> bands = rowBands(height_, pool.threads(), shape);
  // Each row's runs as they are packed: to count its bytes, then to write them.
  const auto packRow = [&](std::int32_t y, std::vector<PixelRun>& runs, const auto& put) {
    findInkRuns(raster.row(y), width_, runs);
    std::int32_t lastEnd = 0;
    for (const PixelRun& run : runs) {
      put(static_cast<std::uint32_t>(run.first - lastEnd));
      put(static_cast<std::uint32_t>(run.last - run.first));
      lastEnd = run.last + 1;
    }
  };
  // Counted first, so that the bytes are written once in their place.
  pool.run(
      bands.size() - 1,
      [&](std::size_t k) {
        std::vector<PixelRun> runs;
        for (std::int32_t y = bands[k]; y < bands[k + 1]; ++y) {
          std::size_t bytes = 0;
          packRow(y, runs, [&](std::uint32_t v) { bytes += numberBytes(v); });
          rowStart_[static_cast<std::size_t>(y) + 1] = bytes;
        }
      },
      gate, 0);
  for (std::size_t y = 1; y < rowStart_.size(); ++y) rowStart_[y] += rowStart_[y - 1];
  bytes_.resize(rowStart_.back());
  pool.run(
      bands.size() - 1,
      [&](std::size_t k) {
        std::vector<PixelRun> runs;
        for (std::int32_t y = bands[k]; y < bands[k + 1]; ++y) {
          std::uint8_t* at = bytes_.data() + rowStart_[static_cast<std::size_t>(y)];
          packRow(y, runs, [&](std::uint32_t v) { at = putNumber(at, v); });
        }
      },
      gate, 0);
}

bool PackedRows::at(std::int32_t x, std::int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  bool inside = false;
  forEachRun(rowStart_, bytes_, y, [&](std::int32_t begin, std::int32_t end) {
    inside = x >= begin && x < end;
    // Goes on only while x lies beyond this run; otherwise the answer is settled.
    return x >= end;
  });
  return inside;
}

void PackedRows::paintInto(BitRaster& raster, WorkPool& pool, const TraceParameters::Work::Bands& shape,
                           TraceGate& gate) const {
  const std::vector<std::int32_t> bands = rowBands(height_, pool.threads(), shape);
  pool.run(
      bands.size() - 1,
      [&](std::size_t k) {
        for (std::int32_t y = bands[k]; y < bands[k + 1]; ++y) {
          InkWord* row = raster.row(y);
          forEachRun(rowStart_, bytes_, y, [&](std::int32_t begin, std::int32_t end) {
            fillRun(row, begin, end);
            return true;
          });
        }
      },
      gate, 0);
}

}  // namespace rl::centerline
