#include "trace/texture.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "trace/work_pool.h"

namespace rl::centerline {
namespace {

// The events among the pixels of word i of `mid` (see texture.h).
InkWord eventsOf(const InkWord* up, const InkWord* mid, const InkWord* down, std::int32_t i,
                 std::int32_t stride) {
  const InkWord p = mid[i];
  const InkWord n = up[i], ne = eastOf(up, i, stride), e = eastOf(mid, i, stride);
  const InkWord se = eastOf(down, i, stride), s = down[i], sw = westOf(down, i);
  const InkWord w = westOf(mid, i), nw = westOf(up, i);
  // Separate groups of ink around the pixel, as thinning counts them.
  const InkWord a = ~n & (ne | e), b = ~e & (se | s), c = ~s & (sw | w), d = ~w & (nw | n);
  const InkWord threeGroups = (a & b & (c | d)) | (c & d & (a | b));
  const InkWord anyNeighbour = n | ne | e | se | s | sw | w | nw;
  const InkWord allNeighbours = n & ne & e & se & s & sw & w & nw;
  return (p & (threeGroups | ~anyNeighbour)) | (~p & allNeighbours);
}

// Blocks of `block` rows and one word of a row each; the rows and
// columns left over at the far edges join the last whole block.
class Blocks {
 public:
  Blocks(const BitRaster& sheet, int block)
      : block_(block),
        rows_(std::max(1, sheet.height() / block)),
        columns_(std::max(1, sheet.width() / 64)) {}
  std::size_t count() const { return static_cast<std::size_t>(rows_) * columns_; }
  // The blocks around block b, up to 8.
  std::vector<std::size_t> around(std::size_t b) const {
    std::vector<std::size_t> found;
    const auto row = static_cast<std::int32_t>(b / columns_),
               column = static_cast<std::int32_t>(b % columns_);
    for (std::int32_t r = std::max(0, row - 1); r <= std::min(rows_ - 1, row + 1); ++r)
      for (std::int32_t c = std::max(0, column - 1); c <= std::min(columns_ - 1, column + 1); ++c)
        if (r != row || c != column) found.push_back(static_cast<std::size_t>(r) * columns_ + c);
    return found;
  }
  std::int32_t blockRows() const { return rows_; }
  // The first sheet row of block row r.
  std::int32_t rowOf(std::int32_t r) const { return r * block_; }
  std::size_t at(std::int32_t y, std::int32_t word) const {
    return static_cast<std::size_t>(std::min(y / block_, rows_ - 1)) * columns_ +
           static_cast<std::size_t>(std::min(word, columns_ - 1));
  }

 private:
  int block_;
  std::int32_t rows_;
  std::int32_t columns_;
};

// Ink pixels alone in a 2 × 2 window: the corners of every small piece.
InkWord cornersOf(const InkWord* up, const InkWord* mid, const InkWord* down, std::int32_t i,
                  std::int32_t stride) {
  const InkWord n = up[i], ne = eastOf(up, i, stride), e = eastOf(mid, i, stride);
  const InkWord se = eastOf(down, i, stride), s = down[i], sw = westOf(down, i);
  const InkWord w = westOf(mid, i), nw = westOf(up, i);
  return mid[i] & (~(nw | n | w) | ~(n | ne | e) | ~(e | se | s) | ~(s | sw | w));
}

// 4 × the Euler number (ink pieces less holes, 8-connected, by Gray's count
// of 2 × 2 windows) of the windows whose lower right pixel is in word i of
// `mid`, `up` the row above.
std::int64_t eulerOf(const InkWord* up, const InkWord* mid, std::int32_t i) {
  const InkWord p = westOf(up, i), q = up[i], r = westOf(mid, i), s = mid[i];
  const InkWord odd = p ^ q ^ r ^ s, twoOrMore = (p & q) | (r & s) | ((p | q) & (r | s));
  const InkWord diagonal = (p & s & ~q & ~r) | (q & r & ~p & ~s);
  return std::popcount(odd & ~twoOrMore) - std::popcount(odd & twoOrMore) - 2 * std::popcount(diagonal);
}

// By block, whether it is texture.
std::vector<bool> textureBlocks(const BitRaster& ink, const Blocks& blocks, TraceGate& gate,
                                std::int64_t progressBase, WorkPool& pool,
                                const TraceParameters::Work::Bands& shape,
                                const TraceParameters::Texture& parameters) {
  const std::int32_t height = ink.height(), stride = ink.stride();
  std::vector<std::int64_t> events(blocks.count(), 0), area(blocks.count(), 0), euler(blocks.count(), 0);
  const std::vector<InkWord> paper(static_cast<std::size_t>(stride), 0);
  // Bands of whole block rows, so that each band counts into blocks of its
  // own; the last takes the rows the last block row gathers, and one row
  // more, for the windows along the bottom edge.
  const std::vector<std::int32_t> bands = rowBands(blocks.blockRows(), pool.threads(), shape);
  pool.run(
      bands.size() - 1,
      [&](std::size_t b) {
        const std::int32_t end = b + 2 == bands.size() ? height + 1 : blocks.rowOf(bands[b + 1]);
        for (std::int32_t y = blocks.rowOf(bands[b]); y < end; ++y) {
          if (pool.onCaller()) gate.poll(progressBase + y);
          const InkWord* up = y > 0 ? ink.row(y - 1) : paper.data();
          const InkWord* mid = y < height ? ink.row(y) : paper.data();
          const InkWord* down = y + 1 < height ? ink.row(y + 1) : paper.data();
          for (std::int32_t i = 0; i < stride; ++i) {
            const std::size_t block = blocks.at(std::min(y, height - 1), i);
            if (y < height) area[block] += std::min(64, ink.width() - 64 * i);
            // Paper around paper is no event; a word of it has none.
            if ((up[i] | mid[i] | down[i] | (i > 0 ? up[i - 1] | mid[i - 1] : 0)) == 0) continue;
            euler[block] += eulerOf(up, mid, i);
            if (y < height) events[block] += std::popcount(eventsOf(up, mid, down, i, stride));
          }
        }
      },
      gate, progressBase);
  // Small pieces of ink count as events: the dots of a halftone. Holes do
  // not: a hatch's mesh has as many.
  for (std::size_t b = 0; b < blocks.count(); ++b) events[b] += std::max<std::int64_t>(0, euler[b]) / 4;
  // A sheet smaller than a block is judged as a quarter block at least: the
  // few events of a small drawing make no texture.
  const std::int64_t leastArea = std::int64_t{parameters.block} * parameters.block / 4;
  const auto dense = [&](std::size_t b, double share) {
    return events[b] >= share * parameters.events * static_cast<double>(std::max(area[b], leastArea));
  };
  std::vector<bool> texture(blocks.count(), false);
  std::vector<std::size_t> pending;
  for (std::size_t b = 0; b < blocks.count(); ++b)
    if (dense(b, 1.0)) {
      texture[b] = true;
      pending.push_back(b);
    }
  // Texture runs on into the blocks around it a share runsOn as dense:
  // the pale and the dark tones of a picture, the edge of a patch.
  while (!pending.empty()) {
    const std::size_t b = pending.back();
    pending.pop_back();
    for (const std::size_t n : blocks.around(b))
      if (!texture[n] && dense(n, parameters.runsOn)) {
        texture[n] = true;
        pending.push_back(n);
      }
  }
  return texture;
}

// Bit x of the result is pixel x − k (west) or x + k (east), 0 < k < 64, of
// a row padded with `outside` beyond both ends.
InkWord westBy(const InkWord* row, std::int32_t i, int k, InkWord outside) {
  return (row[i] << k) | ((i > 0 ? row[i - 1] : outside) >> (64 - k));
}
InkWord eastBy(const InkWord* row, std::int32_t i, std::int32_t stride, int k, InkWord outside) {
  return (row[i] >> k) | ((i + 1 < stride ? row[i + 1] : outside) << (64 - k));
}

// Dilation (grow) or erosion (shrink) by the square of side 2 reach + 1
// (reach < 64), in place; beyond the sheet counts as paper for a dilation and as ink
// for an erosion, so that a closing leaves areas at the edge as they were.
void squareFilter(BitRaster& mask, bool grow, int reach, TraceGate& gate, std::int64_t progressBase) {
  const int side = 2 * reach + 1;
  const std::int32_t height = mask.height(), stride = mask.stride();
  const InkWord outside = grow ? 0 : ~InkWord{0};
  // The last word's bits beyond the width are outside too.
  const int used = mask.width() - 64 * (stride - 1);
  const InkWord beyond = used == 64 ? 0 : ~InkWord{0} << used;
  std::vector<InkWord> row(static_cast<std::size_t>(stride));
  std::vector<InkWord> ring(static_cast<std::size_t>(side) * stride);
  const auto ringRow = [&](std::int32_t y) {
    return ring.data() + static_cast<std::size_t>(((y % side) + side) % side) * stride;
  };
  const auto filterRow = [&](std::int32_t y) {
    InkWord* out = ringRow(y);
    if (y < 0 || y >= height) {
      std::fill(out, out + stride, outside);
      return;
    }
    std::copy(mask.row(y), mask.row(y) + stride, row.begin());
    if (!grow) row.back() |= beyond;
    for (std::int32_t i = 0; i < stride; ++i) {
      InkWord v = row[i];
      for (int k = 1; k <= reach; ++k) {
        const InkWord west = westBy(row.data(), i, k, outside),
                      east = eastBy(row.data(), i, stride, k, outside);
        v = grow ? v | west | east : v & west & east;
      }
      out[i] = v;
    }
  };
  for (std::int32_t y = -reach; y < reach; ++y) filterRow(y);
  for (std::int32_t y = 0; y < height; ++y) {
    gate.poll(progressBase + y);
    filterRow(y + reach);
    InkWord* out = mask.row(y);
    for (std::int32_t i = 0; i < stride; ++i) {
      InkWord v = outside;
      for (std::int32_t j = y - reach; j <= y + reach; ++j) v = grow ? v | ringRow(j)[i] : v & ringRow(j)[i];
      out[i] = v;
    }
    out[stride - 1] &= ~beyond;
  }
}

// area ← (area grown by one pixel) ∩ ink, steps times: the texture's ink
// takes the pieces of its blobs that reach beyond its events.
void growWithinInk(BitRaster& area, const BitRaster& ink, int steps, TraceGate& gate,
                   std::int64_t progressBase) {
  const std::int32_t height = area.height(), stride = area.stride();
  std::vector<InkWord> above(static_cast<std::size_t>(stride)), current(static_cast<std::size_t>(stride));
  const auto spread = [&](const InkWord* row, std::int32_t i) {
    return row[i] | westOf(row, i) | eastOf(row, i, stride);
  };
  for (int step = 0; step < steps; ++step) {
    std::fill(above.begin(), above.end(), 0);
    for (std::int32_t y = 0; y < height; ++y) {
      gate.poll(progressBase + std::int64_t{step} * height + y);
      InkWord* row = area.row(y);
      std::copy(row, row + stride, current.begin());
      const InkWord* below = y + 1 < height ? area.row(y + 1) : nullptr;
      for (std::int32_t i = 0; i < stride; ++i) {
        const InkWord grown =
            spread(above.data(), i) | spread(current.data(), i) | (below ? spread(below, i) : 0);
        row[i] = grown & ink.row(y)[i];
      }
      above.swap(current);
    }
  }
}

}  // namespace

BitRaster takeTexture(BitRaster& ink, TraceGate& gate, std::int64_t progressBase, WorkPool& pool,
                      const TraceParameters::Work::Bands& shape, const TraceParameters::Texture& parameters) {
  BitRaster area;
  const int reach = parameters.reach;
  const Blocks blocks(ink, parameters.block);
  const std::vector<bool> texture = textureBlocks(ink, blocks, gate, progressBase, pool, shape, parameters);
  if (std::find(texture.begin(), texture.end(), true) == texture.end()) return area;
  const std::int32_t height = ink.height(), stride = ink.stride();
  // The texture's ink is the ink near its events and the corners of its
  // pieces, so that a stroke passing a texture block a little way off stays
  // a stroke.
  area = BitRaster(ink.width(), height);
  const std::vector<InkWord> paper(static_cast<std::size_t>(stride), 0);
  for (std::int32_t y = 0; y < height; ++y) {
    gate.poll(progressBase + height + y);
    const InkWord* up = y > 0 ? ink.row(y - 1) : paper.data();
    const InkWord* down = y + 1 < height ? ink.row(y + 1) : paper.data();
    for (std::int32_t i = 0; i < stride; ++i)
      if (texture[blocks.at(y, i)])
        area.row(y)[i] =
            eventsOf(up, ink.row(y), down, i, stride) | cornersOf(up, ink.row(y), down, i, stride);
  }
  squareFilter(area, true, reach, gate, progressBase + 2 * std::int64_t{height});
  growWithinInk(area, ink, reach, gate, progressBase + 3 * std::int64_t{height});
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t i = 0; i < stride; ++i) ink.row(y)[i] &= ~area.row(y)[i];
  squareFilter(area, true, reach, gate, progressBase + (3 + reach) * std::int64_t{height});
  squareFilter(area, false, reach, gate, progressBase + (4 + reach) * std::int64_t{height});
  return area;
}

}  // namespace rl::centerline
