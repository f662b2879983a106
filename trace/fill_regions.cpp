#include "trace/fill_regions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "trace/pixel_paths.h"

namespace rl::centerline {
namespace {

// Bit x of the result is pixel x − k (west) or x + k (east), 0 < k < 64.
InkWord westBy(const InkWord* row, std::int32_t i, int k) {
  return (row[i] << k) | (i > 0 ? row[i - 1] >> (64 - k) : 0);
}
InkWord eastBy(const InkWord* row, std::int32_t i, std::int32_t stride, int k) {
  return (row[i] >> k) | (i + 1 < stride ? row[i + 1] << (64 - k) : 0);
}

// Pixels with ink `reach` either side along the row.
void erodeRow(const InkWord* row, std::int32_t stride, int reach, InkWord* out) {
  for (std::int32_t i = 0; i < stride; ++i) {
    InkWord e = row[i];
    for (int k = 1; k <= reach && e != 0; ++k) e &= westBy(row, i, k) & eastBy(row, i, stride, k);
    out[i] = e;
  }
}

// Pixels with a set pixel within `reach` along the row.
void dilateRow(const InkWord* row, std::int32_t stride, int reach, InkWord* out) {
  for (std::int32_t i = 0; i < stride; ++i) {
    InkWord d = row[i];
    for (int k = 1; k <= reach; ++k) d |= westBy(row, i, k) | eastBy(row, i, stride, k);
    out[i] = d;
  }
}

// Rows of a window kept by their row number modulo the window.
class RowRing {
 public:
  RowRing(int rows, std::int32_t stride)
      : rows_(rows), stride_(stride), words_(static_cast<std::size_t>(rows) * stride, 0) {}
  InkWord* row(std::int32_t y) {
    return words_.data() + static_cast<std::size_t>(((y % rows_) + rows_) % rows_) * stride_;
  }

 private:
  int rows_;
  std::int32_t stride_;
  std::vector<InkWord> words_;
};

// The core (where the square fits) into fills, allocated on the first core
// pixel; false when there is none.
bool findCore(const BitRaster& ink, int reach, BitRaster& fills, TraceGate& gate, std::int64_t progressBase) {
  const std::int32_t height = ink.height(), stride = ink.stride();
  RowRing eroded(2 * reach + 1, stride);
  std::vector<InkWord> core(static_cast<std::size_t>(stride));
  bool any = false;
  // eroded holds rows y − R .. y + R when row y's core is found.
  for (std::int32_t y = -reach; y < height; ++y) {
    gate.poll(progressBase + y);
    const std::int32_t incoming = y + reach;
    if (incoming < height)
      erodeRow(ink.row(incoming), stride, reach, eroded.row(incoming));
    else
      std::fill(eroded.row(incoming), eroded.row(incoming) + stride, 0);
    if (y - reach < 0) continue;
    bool rowAny = false;
    for (std::int32_t i = 0; i < stride; ++i) {
      InkWord c = ~InkWord{0};
      for (std::int32_t j = y - reach; j <= y + reach && c != 0; ++j) c &= eroded.row(j)[i];
      core[i] = c;
      rowAny = rowAny || c != 0;
    }
    if (!rowAny) continue;
    if (!any) fills = BitRaster(ink.width(), height);
    any = true;
    std::copy(core.begin(), core.end(), fills.row(y));
  }
  return any;
}

// Grows the core back by the square, in place.
void openFromCore(BitRaster& fills, int reach, TraceGate& gate, std::int64_t progressBase) {
  const std::int32_t height = fills.height(), stride = fills.stride();
  RowRing dilated(2 * reach + 1, stride);
  // The last dilated row with a pixel: most of a sheet's rows are far from any fill.
  std::int32_t lastSet = -reach - 1;
  const auto dilateInto = [&](std::int32_t j) {
    InkWord* out = dilated.row(j);
    const InkWord* in = j < height ? fills.row(j) : nullptr;
    if (in == nullptr || std::all_of(in, in + stride, [](InkWord w) { return w == 0; })) {
      std::fill(out, out + stride, 0);
      return;
    }
    dilateRow(in, stride, reach, out);
    lastSet = j;
  };
  for (std::int32_t j = -reach; j < reach && j < height; ++j) {
    if (j < 0)
      std::fill(dilated.row(j), dilated.row(j) + stride, 0);
    else
      dilateInto(j);
  }
  for (std::int32_t y = 0; y < height; ++y) {
    gate.poll(progressBase + y);
    dilateInto(y + reach);
    InkWord* out = fills.row(y);
    if (lastSet < y - reach) {
      std::fill(out, out + stride, 0);
      continue;
    }
    for (std::int32_t i = 0; i < stride; ++i) {
      InkWord o = 0;
      for (std::int32_t j = y - reach; j <= y + reach; ++j) o |= dilated.row(j)[i];
      out[i] = o;
    }
  }
}

// fills ← (fills grown by one pixel) ∩ ink.
void growIntoInk(BitRaster& fills, const BitRaster& ink) {
  const std::int32_t height = fills.height(), stride = fills.stride();
  std::vector<InkWord> above(static_cast<std::size_t>(stride), 0), current(static_cast<std::size_t>(stride));
  for (std::int32_t y = 0; y < height; ++y) {
    InkWord* row = fills.row(y);
    std::copy(row, row + stride, current.begin());
    const InkWord* below = y + 1 < height ? fills.row(y + 1) : nullptr;
    for (std::int32_t i = 0; i < stride; ++i) {
      InkWord vertical = current[i] | above[i] | (below ? below[i] : 0);
      InkWord grown = vertical;
      grown |=
          (vertical << 1) | (i > 0 ? (current[i - 1] | above[i - 1] | (below ? below[i - 1] : 0)) >> 63 : 0);
      grown |= (vertical >> 1) |
               (i + 1 < stride ? (current[i + 1] | above[i + 1] | (below ? below[i + 1] : 0)) << 63 : 0);
      row[i] = grown & ink.row(y)[i];
    }
    above.swap(current);
  }
}

// Pieces of ink left beside a fill that are too small to be strokes: the
// corners the square cannot reach. They join the fill.
void absorbCorners(BitRaster& fills, const BitRaster& ink, int reach, TraceGate& gate,
                   std::int64_t progressBase) {
  const auto side = static_cast<std::size_t>(2 * reach + 1);
  const std::size_t most = side * side;
  const auto free = [&](Pixel p) { return ink.at(p.x, p.y) && !fills.at(p.x, p.y); };
  const auto key = [&](Pixel p) { return std::int64_t{p.y} * ink.width() + p.x; };
  std::unordered_set<std::int64_t> large;
  std::vector<Pixel> seeds;
  for (std::int32_t y = 0; y < fills.height(); ++y) {
    gate.poll(progressBase + y);
    for (std::int32_t i = 0; i < fills.stride(); ++i)
      for (InkWord bits = fills.row(y)[i]; bits != 0; bits &= bits - 1) {
        const Pixel p{i * 64 + std::countr_zero(bits), y};
        for (const Pixel d : kSteps)
          if (free({p.x + d.x, p.y + d.y})) seeds.push_back({p.x + d.x, p.y + d.y});
      }
  }
  std::unordered_set<std::int64_t> seen;
  std::vector<Pixel> pending, piece;
  for (std::size_t k = 0; k < seeds.size(); ++k) {
    // Seeds come a row of fill at a time from three rows: counted in order.
    gate.poll(progressBase + fills.height() + static_cast<std::int64_t>(k * fills.height() / seeds.size()));
    const Pixel seed = seeds[k];
    if (!free(seed) || large.count(key(seed))) continue;
    seen = {key(seed)};
    pending = {seed};
    piece.clear();
    while (!pending.empty() && piece.size() <= most) {
      const Pixel p = pending.back();
      pending.pop_back();
      piece.push_back(p);
      for (const Pixel d : kSteps) {
        const Pixel q{p.x + d.x, p.y + d.y};
        if (free(q) && seen.insert(key(q)).second) pending.push_back(q);
      }
    }
    if (piece.size() > most) {
      large.insert(seen.begin(), seen.end());
      continue;
    }
    for (const Pixel p : piece) fills.set(p.x, p.y);
  }
}

}  // namespace

int fillReachFor(double heavyPen, const TraceParameters::Fills& parameters) {
  const auto byPen = static_cast<int>(std::ceil((parameters.overHeavyPen * heavyPen - 1.0) / 2.0));
  return std::clamp(byPen, parameters.leastReach, parameters.mostReach);
}

BitRaster takeFills(BitRaster& ink, int reach, TraceGate& gate, std::int64_t progressBase) {
  BitRaster fills;
  if (!findCore(ink, reach, fills, gate, progressBase)) return fills;
  openFromCore(fills, reach, gate, progressBase + ink.height());
  growIntoInk(fills, ink);
  absorbCorners(fills, ink, reach, gate, progressBase + 2 * std::int64_t{ink.height()});
  for (std::int32_t y = 0; y < ink.height(); ++y)
    for (std::int32_t i = 0; i < ink.stride(); ++i) ink.row(y)[i] &= ~fills.row(y)[i];
  return fills;
}

}  // namespace rl::centerline
