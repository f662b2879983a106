#include "trace/fill_regions.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <functional>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "trace/pixel_paths.h"

namespace rl::centerline {
namespace {

// Bit x of the result is pixel x − k (west) or x + k (east), 0 < k < 64.
InkWord westBy(const InkWord* row, std::int32_t i, int k) {
  // The low k bits come from the top of the word before: with k = 3, bit 0 of word i is bit 61 of
  // word i − 1. A k of 0 would shift by 64, which is undefined. Pixels left of the row read as
  // clear.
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
    // The second modulo brings negative rows into range: with 13 rows, y = −6 gives −6, then 7.
    return words_.data() + static_cast<std::size_t>(((y % rows_) + rows_) % rows_) * stride_;
  }

 private:
  int rows_;
  std::int32_t stride_;
  std::vector<InkWord> words_;
};

// Runs band(y0, y1, rowDone) over the bands on the pool; rowDone(y) polls
// gate on the caller's thread.
void inBands(
    const std::vector<std::int32_t>& bands, WorkPool& pool, TraceGate& gate, std::int64_t progressBase,
    const std::function<void(std::int32_t, std::int32_t, const std::function<void(std::int32_t)>&)>& band) {
  const std::function<void(std::int32_t)> rowDone = [&](std::int32_t y) {
    if (pool.onCaller()) gate.poll(progressBase + y);
  };
  pool.run(
      bands.size() - 1, [&](std::size_t k) { band(bands[k], bands[k + 1], rowDone); }, gate, progressBase);
}

// Rows [y0 − above, y0) and [y1, y1 + below) of a raster as they were, for
// a band that rewrites its own rows while the bands beside it rewrite theirs.
class BandHalo {
 public:
  BandHalo(const BitRaster& raster, std::int32_t y0, std::int32_t y1, std::int32_t reach)
      : y0_(y0),
        y1_(y1),
        reach_(reach),
        stride_(raster.stride()),
        words_(static_cast<std::size_t>(2 * reach) * raster.stride(), 0) {
    for (std::int32_t k = 0; k < reach; ++k) {
      if (const std::int32_t y = y0 - reach + k; y >= 0)
        std::copy(raster.row(y), raster.row(y) + stride_, slot(k));
      if (const std::int32_t y = y1 + k; y < raster.height())
        std::copy(raster.row(y), raster.row(y) + stride_, slot(reach + k));
    }
  }
  // Row y of the raster before any band rewrote it, y within reach of the band.
  const InkWord* row(const BitRaster& raster, std::int32_t y) const {
    if (y >= y0_ && y < y1_) return raster.row(y);
    return y < y0_ ? slot(y - (y0_ - reach_)) : slot(reach_ + y - y1_);
  }

 private:
  InkWord* slot(std::int32_t k) { return words_.data() + static_cast<std::size_t>(k) * stride_; }
  const InkWord* slot(std::int32_t k) const { return words_.data() + static_cast<std::size_t>(k) * stride_; }

  std::int32_t y0_, y1_, reach_, stride_;
  std::vector<InkWord> words_;
};

// The halos of every band, taken before any band rewrites its rows.
std::vector<BandHalo> takeHalos(const BitRaster& raster, const std::vector<std::int32_t>& bands,
                                std::int32_t reach) {
  std::vector<BandHalo> halos;
  halos.reserve(bands.size() - 1);
  for (std::size_t k = 0; k + 1 < bands.size(); ++k)
    halos.emplace_back(raster, bands[k], bands[k + 1], reach);
  return halos;
}

// The core (where the square fits) of rows [y0, y1) into fills, which
// allocate() makes ready on the first core pixel; whether it has one.
bool findCore(const BitRaster& ink, int reach, BitRaster& fills, const std::function<void()>& allocate,
              std::int32_t y0, std::int32_t y1, const std::function<void(std::int32_t)>& rowDone) {
  const std::int32_t height = ink.height(), stride = ink.stride();
  RowRing eroded(2 * reach + 1, stride);
  std::vector<InkWord> core(static_cast<std::size_t>(stride));
  bool any = false;
  // eroded holds rows y − R .. y + R when row y's core is found; rows above
  // `reach` have none, the square reaching past the sheet.
  const std::int32_t first = std::max(y0, static_cast<std::int32_t>(reach));
  for (std::int32_t y = first - 2 * reach; y < y1; ++y) {
    if (y >= y0) rowDone(y);
    const std::int32_t incoming = y + reach;
    if (incoming >= first - reach) {
      if (incoming < height)
        erodeRow(ink.row(incoming), stride, reach, eroded.row(incoming));
      else
        std::fill(eroded.row(incoming), eroded.row(incoming) + stride, 0);
    }
    if (y < first) continue;
    bool rowAny = false;
    for (std::int32_t i = 0; i < stride; ++i) {
      InkWord c = ~InkWord{0};
      for (std::int32_t j = y - reach; j <= y + reach && c != 0; ++j) c &= eroded.row(j)[i];
      core[i] = c;
      rowAny = rowAny || c != 0;
    }
    if (!rowAny) continue;
    if (!any) allocate();
    any = true;
    std::copy(core.begin(), core.end(), fills.row(y));
  }
  return any;
}

// Grows the core of rows [y0, y1) back by the square, in place; halo holds
// the core rows beyond the band.
void openFromCore(BitRaster& fills, int reach, std::int32_t y0, std::int32_t y1, const BandHalo& halo,
                  const std::function<void(std::int32_t)>& rowDone) {
  const std::int32_t height = fills.height(), stride = fills.stride();
  RowRing dilated(2 * reach + 1, stride);
  // The last dilated row with a pixel: most of a sheet's rows are far from any fill.
  std::int32_t lastSet = y0 - reach - 1;
  const auto dilateInto = [&](std::int32_t j) {
    InkWord* out = dilated.row(j);
    const InkWord* in = j >= 0 && j < height ? halo.row(fills, j) : nullptr;
    if (in == nullptr || std::all_of(in, in + stride, [](InkWord w) { return w == 0; })) {
      std::fill(out, out + stride, 0);
      return;
    }
    dilateRow(in, stride, reach, out);
    lastSet = j;
  };
  for (std::int32_t j = y0 - reach; j < y0 + reach; ++j) dilateInto(j);
  for (std::int32_t y = y0; y < y1; ++y) {
    rowDone(y);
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

// fills ← (fills grown by one pixel) ∩ ink, over rows [y0, y1); halo holds
// the rows either side of the band.
void growIntoInk(BitRaster& fills, const BitRaster& ink, std::int32_t y0, std::int32_t y1,
                 const BandHalo& halo) {
  const std::int32_t height = fills.height(), stride = fills.stride();
  std::vector<InkWord> above(static_cast<std::size_t>(stride), 0), current(static_cast<std::size_t>(stride));
  if (y0 > 0) std::copy(halo.row(fills, y0 - 1), halo.row(fills, y0 - 1) + stride, above.begin());
  for (std::int32_t y = y0; y < y1; ++y) {
    InkWord* row = fills.row(y);
    std::copy(row, row + stride, current.begin());
    const InkWord* below = y + 1 < height ? halo.row(fills, y + 1) : nullptr;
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
// corners the square cannot reach. They join the fill. Whether a piece
// joins depends on its size alone, so the seeds are searched in any order,
// each once: a search takes its pixels into fills as it finds them (fills
// marks what it has seen) and gives them back, remembered in `large`, when
// the piece grows too large.
void absorbCorners(BitRaster& fills, const BitRaster& ink, int reach, TraceGate& gate, WorkPool& pool,
                   const std::vector<std::int32_t>& bands, std::int64_t progressBase) {
  const auto side = static_cast<std::size_t>(2 * reach + 1);
  const std::size_t most = side * side;
  const auto free = [&](Pixel p) { return ink.at(p.x, p.y) && !fills.at(p.x, p.y); };
  const auto key = [&](Pixel p) { return std::int64_t{p.y} * ink.width() + p.x; };
  // The seeds found band by band while fills is only read, each band's
  // sorted and its repeats dropped (held no longer than the sheet's seeds
  // with their repeats were), then joined and sorted: the same list on any cut.
  std::vector<std::vector<std::int64_t>> found(bands.size() - 1);
  pool.run(
      found.size(),
      [&](std::size_t k) {
        for (std::int32_t y = bands[k]; y < bands[k + 1]; ++y) {
          if (pool.onCaller()) gate.poll(progressBase + y);
          for (std::int32_t i = 0; i < fills.stride(); ++i)
            for (InkWord bits = fills.row(y)[i]; bits != 0; bits &= bits - 1) {
              const Pixel p{i * 64 + std::countr_zero(bits), y};
              for (const Pixel d : kSteps)
                if (free({p.x + d.x, p.y + d.y})) found[k].push_back(key({p.x + d.x, p.y + d.y}));
            }
        }
        std::sort(found[k].begin(), found[k].end());
        found[k].erase(std::unique(found[k].begin(), found[k].end()), found[k].end());
        found[k].shrink_to_fit();
      },
      gate, progressBase);
  std::vector<std::int64_t> seeds;
  for (std::vector<std::int64_t>& band : found) {
    seeds.insert(seeds.end(), band.begin(), band.end());
    band = {};
  }
  std::sort(seeds.begin(), seeds.end());
  seeds.erase(std::unique(seeds.begin(), seeds.end()), seeds.end());
  std::unordered_set<std::int64_t> large;
  std::vector<Pixel> pending, piece;
  for (const std::int64_t at : seeds) {
    const Pixel seed{static_cast<std::int32_t>(at % ink.width()),
                     static_cast<std::int32_t>(at / ink.width())};
    // Seeds in row order, counted by their row.
    gate.poll(progressBase + fills.height() + seed.y);
    if (!free(seed) || large.count(at)) continue;
    fills.set(seed.x, seed.y);
    pending = {seed};
    piece.clear();
    while (!pending.empty() && piece.size() <= most) {
      const Pixel p = pending.back();
      pending.pop_back();
      piece.push_back(p);
      for (const Pixel d : kSteps) {
        const Pixel q{p.x + d.x, p.y + d.y};
        if (!free(q)) continue;
        fills.set(q.x, q.y);
        pending.push_back(q);
      }
    }
    if (piece.size() <= most) continue;
    for (const auto* pixels : {&piece, &pending})
      for (const Pixel p : *pixels) {
        fills.clear(p.x, p.y);
        large.insert(key(p));
      }
  }
}

}  // namespace

int fillReachFor(double heavyPen, const TraceParameters::Fills& parameters) {
  const auto byPen = static_cast<int>(std::ceil((parameters.overHeavyPen * heavyPen - 1.0) / 2.0));
  return std::clamp(byPen, parameters.leastReach, parameters.mostReach);
}

BitRaster takeFills(BitRaster& ink, int reach, TraceGate& gate, WorkPool& pool,
                    const TraceParameters::Work::Bands& shape, std::int64_t progressBase) {
  const std::int32_t height = ink.height();
  const std::vector<std::int32_t> bands = rowBands(height, pool.threads(), shape);
  // Most sheets have no fill: the raster is made by the first band to find one.
  BitRaster fills;
  std::once_flag made;
  const std::function<void()> allocate = [&] {
    std::call_once(made, [&] { fills = BitRaster(ink.width(), height); });
  };
  std::atomic<bool> any = false;
  inBands(bands, pool, gate, progressBase, [&](std::int32_t y0, std::int32_t y1, const auto& rowDone) {
    if (findCore(ink, reach, fills, allocate, y0, y1, rowDone)) any = true;
  });
  if (!any) return BitRaster();
  {
    const std::vector<BandHalo> halos = takeHalos(fills, bands, reach);
    pool.run(
        halos.size(),
        [&](std::size_t k) {
          openFromCore(fills, reach, bands[k], bands[k + 1], halos[k], [&](std::int32_t y) {
            if (pool.onCaller()) gate.poll(progressBase + height + y);
          });
        },
        gate, progressBase + 4 * std::int64_t{height});
  }
  {
    const std::vector<BandHalo> halos = takeHalos(fills, bands, 1);
    pool.run(
        halos.size(), [&](std::size_t k) { growIntoInk(fills, ink, bands[k], bands[k + 1], halos[k]); }, gate,
        progressBase + 2 * std::int64_t{height});
  }
  absorbCorners(fills, ink, reach, gate, pool, bands, progressBase + 2 * std::int64_t{height});
  pool.run(
      bands.size() - 1,
      [&](std::size_t k) {
        for (std::int32_t y = bands[k]; y < bands[k + 1]; ++y)
          for (std::int32_t i = 0; i < ink.stride(); ++i) ink.row(y)[i] &= ~fills.row(y)[i];
      },
      gate, progressBase + 4 * std::int64_t{height});
  return fills;
}

}  // namespace rl::centerline
