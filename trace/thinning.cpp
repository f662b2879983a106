#include "trace/thinning.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <vector>

namespace rl::centerline {
namespace {

// Per word of the sheet, one bit: did a pass change it?
class WordMarks {
 public:
  // The stride here counts words of marks, rounded up: a raster row of 65 words needs 2.
  WordMarks(std::int32_t height, std::int32_t stride)
      : stride_((stride + 63) / 64), bits_(static_cast<std::size_t>(height) * stride_, 0) {}
  std::uint64_t* row(std::int32_t y) { return bits_.data() + static_cast<std::size_t>(y) * stride_; }
  const std::uint64_t* row(std::int32_t y) const {
    return bits_.data() + static_cast<std::size_t>(y) * stride_;
  }
  std::int32_t stride() const { return stride_; }
  void mark(std::int32_t y, std::int32_t word) { row(y)[word >> 6] |= std::uint64_t{1} << (word & 63); }

 private:
  std::int32_t stride_;
  std::vector<std::uint64_t> bits_;
};

// For each bit position: both of one pair are set, or at least one of either pair.
InkWord atLeastTwo(InkWord a, InkWord b, InkWord c, InkWord d) {
  return (a & b) | (c & d) | ((a | b) & (c | d));
}

// The pixels of word i of `mid` that the pass deletes (pass 0 or 1).
InkWord deletions(const InkWord* up, const InkWord* mid, const InkWord* down, std::int32_t i,
                  std::int32_t stride, int pass) {
  const InkWord p1 = mid[i];
  if (p1 == 0) return 0;
  // The neighbours run clockwise from p2 in the north to p9 in the north-west, shifted so that a
  // pixel and its neighbours share one bit position.
  const InkWord p2 = up[i], p3 = eastOf(up, i, stride), p4 = eastOf(mid, i, stride);
  const InkWord p5 = eastOf(down, i, stride), p6 = down[i], p7 = westOf(down, i);
  const InkWord p8 = westOf(mid, i), p9 = westOf(up, i);
  // One 0→1 transition around the ring, counting diagonal bridges.
  const InkWord a = ~p2 & (p3 | p4), b = ~p4 & (p5 | p6), c = ~p6 & (p7 | p8), d = ~p8 & (p9 | p2);
  const InkWord oneTransition = (a | b | c | d) & ~atLeastTwo(a, b, c, d);
  // min(N1, N2) in 2..3.
  const InkWord q1 = p9 | p2, q2 = p3 | p4, q3 = p5 | p6, q4 = p7 | p8;
  const InkWord r1 = p2 | p3, r2 = p4 | p5, r3 = p6 | p7, r4 = p8 | p9;
  // The ring is paired up in two ways, and the smaller count of inked pairs must be 2 or 3. At
  // least two in both pairings keeps a stroke's end, whose single neighbour counts 1; the last
  // term rules out 4 in both.
  const InkWord neighbours =
      atLeastTwo(q1, q2, q3, q4) & atLeastTwo(r1, r2, r3, r4) & ~(q1 & q2 & q3 & q4 & r1 & r2 & r3 & r4);
  // The two passes use one rule turned by half a circle. Pass 0 can take a pixel with paper to its
  // west, pass 1 one with paper to its east, so an upright bar two pixels wide loses its left
  // column in pass 0 while the right one stays.
  const InkWord keep = pass == 0 ? (p6 | p7 | ~p9) & p8 : (p2 | p3 | ~p5) & p4;
  return p1 & oneTransition & neighbours & ~keep;
}

// What one band of a pass deletes in its first and last rows: the bands
// beside it read those rows, so they change only once every band is done.
struct BandEdges {
  std::int32_t first = 0, last = 0;
  std::vector<std::int32_t> firstWords, lastWords;
  std::vector<InkWord> firstGone, lastGone;
};

// One parallel pass over the words near `recent` marks in rows [y0, y1);
// deletions of a row are applied after the next row is read, so every
// decision sees the sheet as it was before the pass. Returns whether
// anything went.
bool thinBand(BitRaster& raster, int pass, const WordMarks& recent, const WordMarks& older,
              WordMarks& changed, std::int32_t y0, std::int32_t y1, BandEdges& edges,
              const std::function<void(std::int32_t)>& rowDone) {
  const std::int32_t height = raster.height(), stride = raster.stride();
  const std::vector<InkWord> paper(static_cast<std::size_t>(stride), 0);
  std::array<std::vector<InkWord>, 2> gone;
  gone.fill(std::vector<InkWord>(static_cast<std::size_t>(stride), 0));
  std::array<std::vector<std::int32_t>, 2> goneWords;
  std::vector<std::uint64_t> active(static_cast<std::size_t>(recent.stride()));
  bool any = false;

  auto apply = [&](std::int32_t y) {
    auto& words = goneWords[y & 1];
    any = any || !words.empty();
    if (y == y0 || y == y1 - 1) {
      const bool first = y == y0;
      (first ? edges.firstWords : edges.lastWords) = words;
      auto& kept = first ? edges.firstGone : edges.lastGone;
      for (std::int32_t i : words) {
        kept.push_back(gone[y & 1][i]);
        gone[y & 1][i] = 0;
      }
      words.clear();
      return;
    }
    InkWord* row = raster.row(y);
    for (std::int32_t i : words) {
      row[i] &= ~gone[y & 1][i];
      gone[y & 1][i] = 0;
      changed.mark(y, i);
    }
    words.clear();
  };

  edges.first = y0;
  edges.last = y1 - 1;
  for (std::int32_t y = y0; y < y1; ++y) {
    rowDone(y);
    std::uint64_t anyActive = 0;
    for (std::int32_t k = 0; k < recent.stride(); ++k) {
      std::uint64_t m = 0;
      for (std::int32_t yy = y - 1; yy <= y + 1; ++yy)
        if (yy >= 0 && yy < height) m |= recent.row(yy)[k] | older.row(yy)[k];
      active[k] = m;
      anyActive |= m;
    }
    if (anyActive != 0) {
      const InkWord* up = y > 0 ? raster.row(y - 1) : paper.data();
      const InkWord* mid = raster.row(y);
      const InkWord* down = y + 1 < height ? raster.row(y + 1) : paper.data();
      std::uint64_t carry = 0;
      for (std::int32_t k = 0; k < recent.stride(); ++k) {
        // Widen by one word either side.
        const std::uint64_t m = active[k];
        const std::uint64_t next = k + 1 < recent.stride() ? active[k + 1] : 0;
        std::uint64_t near = m | (m << 1) | (m >> 1) | carry | (next << 63);
        carry = m >> 63;
        while (near != 0) {
          const std::int32_t i = k * 64 + std::countr_zero(near);
          near &= near - 1;
          if (i >= stride) break;
          const InkWord del = deletions(up, mid, down, i, stride, pass);
          if (del != 0) {
            gone[y & 1][i] = del;
            goneWords[y & 1].push_back(i);
          }
        }
      }
    }
    if (y > y0) apply(y - 1);
  }
  if (y1 > y0) apply(y1 - 1);
  return any;
}

void applyEdges(BitRaster& raster, WordMarks& changed, const BandEdges& edges) {
  const auto put = [&](std::int32_t y, const std::vector<std::int32_t>& words,
                       const std::vector<InkWord>& gone) {
    for (std::size_t k = 0; k < words.size(); ++k) {
      raster.row(y)[words[k]] &= ~gone[k];
      changed.mark(y, words[k]);
    }
  };
  put(edges.first, edges.firstWords, edges.firstGone);
  if (edges.last != edges.first) put(edges.last, edges.lastWords, edges.lastGone);
}

// One pass in bands of rows on the pool; the same deletions as one band of
// the whole sheet, since each depends only on the sheet before the pass.
bool thinPass(BitRaster& raster, int pass, const WordMarks& recent, const WordMarks& older,
              WordMarks& changed, TraceGate& gate, WorkPool& pool, const TraceParameters::Work::Bands& shape,
              std::int64_t progressBase) {
  const std::vector<std::int32_t> bands = rowBands(raster.height(), pool.threads(), shape);
  const std::size_t count = bands.size() - 1;
  std::vector<BandEdges> edges(count);
  std::vector<char> any(count, 0);
  const std::function<void(std::int32_t)> rowDone = [&](std::int32_t y) {
    if (pool.onCaller()) gate.poll(progressBase + y);
  };
  pool.run(
      count,
      [&](std::size_t k) {
        any[k] = thinBand(raster, pass, recent, older, changed, bands[k], bands[k + 1], edges[k], rowDone);
      },
      gate, progressBase);
  for (const BandEdges& band : edges) applyEdges(raster, changed, band);
  return std::find(any.begin(), any.end(), 1) != any.end();
}

void dropStaircaseCorners(BitRaster& raster, TraceGate& gate, std::int64_t progressBase) {
  const std::int32_t height = raster.height(), stride = raster.stride();
  for (std::int32_t y = 0; y < height; ++y) {
    gate.poll(progressBase + y);
    for (std::int32_t i = 0; i < stride; ++i) {
      InkWord bits = raster.row(y)[i];
      while (bits != 0) {
        const std::int32_t x = i * 64 + std::countr_zero(bits);
        bits &= bits - 1;
        const bool n = raster.at(x, y - 1), e = raster.at(x + 1, y), s = raster.at(x, y + 1),
                   w = raster.at(x - 1, y);
        // Only a pixel with two 4-neighbours at a right angle is a corner, so line ends and
        // straight runs are left alone.
        if (!((n && e) || (e && s) || (s && w) || (w && n))) continue;
        const unsigned ring = n | raster.at(x + 1, y - 1) << 1 | e << 2 | raster.at(x + 1, y + 1) << 3 |
                              s << 4 | raster.at(x - 1, y + 1) << 5 | w << 6 | raster.at(x - 1, y - 1) << 7;
        // Cleared at once, so that later pixels are judged without it. With ink only north and
        // east the ring is 1 + 4 = 5; those two touch diagonally, so the line holds without the
        // corner.
        if (isSimple(ring)) raster.clear(x, y);
      }
    }
  }
}

constexpr std::array<bool, 256> simpleTable() {
  std::array<bool, 256> table{};
  for (unsigned ring = 0; ring < 256; ++ring) {
    const auto ink = [&](unsigned k) { return ((ring >> (k & 7)) & 1) != 0; };
    // Components by labels: ring neighbours touch, and so do 4-neighbours
    // two steps apart (N and E share a corner).
    std::array<int, 8> label{};
    // An ink neighbour starts with its own index as label, and the smallest label then spreads
    // through its group.
    for (unsigned k = 0; k < 8; ++k) label[k] = ink(k) ? static_cast<int>(k) : -1;
    for (int round = 0; round < 8; ++round)
      for (unsigned k = 0; k < 8; ++k) {
        if (!ink(k)) continue;
        const unsigned others[] = {(k + 1) & 7, (k + 7) & 7, (k + 2) & 7, (k + 6) & 7};
        for (int j = 0; j < 4; ++j) {
          const unsigned o = others[j];
          // Two steps apart, only the even positions N, E, S and W touch; NE and SE, for one, do
          // not.
          if (j >= 2 && (k % 2 != 0 || o % 2 != 0)) continue;
          if (ink(o) && label[o] < label[k]) label[k] = label[o];
          if (ink(o) && label[k] < label[o]) label[o] = label[k];
        }
      }
    // A group is counted at the one member whose label is still its own index. An empty ring has
    // no group, so a lone pixel is not simple; N and S alone make two.
    int groups = 0;
    for (unsigned k = 0; k < 8; ++k)
      if (ink(k) && label[k] == static_cast<int>(k)) ++groups;
    // Removing a pixel with ink on all four sides would open a hole.
    const bool edgeOfPaper = !ink(0) || !ink(2) || !ink(4) || !ink(6);
    table[ring] = groups == 1 && edgeOfPaper;
  }
  return table;
}

constexpr std::array<bool, 256> kSimple = simpleTable();

}  // namespace

bool isSimple(unsigned ring) { return kSimple[ring & 255]; }

void thin(BitRaster& raster, TraceGate& gate, WorkPool& pool, const TraceParameters::Work::Bands& shape) {
  const std::int32_t height = raster.height(), stride = raster.stride();
  std::array<WordMarks, 2> marks{WordMarks(height, stride), WordMarks(height, stride)};
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t i = 0; i < stride; ++i)
      if (raster.row(y)[i] != 0) marks[0].mark(y, i);
  marks[1] = marks[0];
  std::int64_t base = 0;
  int quietPasses = 0;
  for (int pass = 0; quietPasses < 2; ++pass) {
    // marks[pass & 1] holds the older of the two passes before; it is
    // rewritten with what this pass changes.
    WordMarks& older = marks[pass & 1];
    const WordMarks& recent = marks[(pass + 1) & 1];
    WordMarks changed(height, stride);
    const bool any = thinPass(raster, pass & 1, recent, older, changed, gate, pool, shape, base);
    older = std::move(changed);
    quietPasses = any ? 0 : quietPasses + 1;
    base += height;
  }
  dropStaircaseCorners(raster, gate, base);
}

}  // namespace rl::centerline
