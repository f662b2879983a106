/*
 * Halves an image again and again, making the missing levels in order when one is asked for.
 * level() calls build(), which allocates the output and fills it from the image for level 1 or
 * from the previous entry of levels_ for later ones. Bilevel images take a table-driven path to
 * level 1; other sources, and the edges of bilevel ones, go through combineRows, with
 * sourceRowSpan turning stored pixels into channel bytes. Levels are appended to levels_ without a
 * lock, so calls to level() on one object must not overlap.
 */
#include "imaging/kit/reduced_levels.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace rl {

namespace {

// Large levels sit on huge pages where the system allows: first touching tens
// of megabytes page by page costs more than reducing them.
bool allocate(ReducedLevel& level, int width, int height, int channels) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  level.width = width;
  level.height = height;
  // Rows are packed without padding. The 64-bit stride keeps the product with height from
  // overflowing an int.
  level.stride = static_cast<std::int64_t>(width) * channels;
  const auto bytes = static_cast<std::size_t>(level.stride * height);
  const bool huge = bytes >= kHugePage;
  // aligned_alloc wants a size that is a multiple of the alignment, so 3,000,000 bytes become
  // 4,194,304. The minimum of 1 keeps an empty level from getting a null pointer that would read
  // as out of memory.
  const std::size_t rounded =
      huge ? (bytes + kHugePage - 1) / kHugePage * kHugePage : std::max<std::size_t>(bytes, 1);
  level.data.reset(
      static_cast<std::uint8_t*>(huge ? std::aligned_alloc(kHugePage, rounded) : std::malloc(rounded)));
#ifdef MADV_HUGEPAGE
  // This is advice whose result is ignored: the level works the same on ordinary pages.
  if (huge && level.data) ::madvise(level.data.get(), rounded, MADV_HUGEPAGE);
#endif
  return level.data != nullptr;
}

// Combines pixels 2j, 2j+1 of top and (if any) bottom into out[j], for the
// output pixels [j0, j1); `count` is how many source pixels the rows have.
void combineRows(const std::uint8_t* top, const std::uint8_t* bottom, int count, int channels, int j0, int j1,
                 std::uint8_t* out) {
  int j = j0;
  if (channels == 1 && bottom) {  // the common case: whole gray blocks
    // Stops at count / 2 so that an odd last column is left to the general loop, which goes on
    // from the same j. With count 5, blocks 0 and 1 are done here and block 2 below.
    for (const int whole = std::min(j1, count / 2); j < whole; ++j) {
      const unsigned a = top[2 * j], b = top[2 * j + 1], c = bottom[2 * j], d = bottom[2 * j + 1];
      // One black pixel among three white ones gives darkest 0 and sum 765, so (2 · 765 + 16) / 32
      // = 48, where a plain mean would give 191.
      out[j] = reduceBlock(std::min(std::min(a, b), std::min(c, d)), a + b + c + d, 4);
    }
  }
  for (; j < j1; ++j) {
    const int x = 2 * j;
    // At the right edge of an odd width the block has one column, so n ends as 1 or 2 instead of 2
    // or 4 and the mean covers existing pixels alone.
    const bool pair = x + 1 < count;
    for (int c = 0; c < channels; ++c) {
      unsigned darkest = top[x * channels + c];
      unsigned sum = darkest;
      unsigned n = 1;
      auto add = [&](unsigned v) {
        darkest = std::min(darkest, v);
        sum += v;
        ++n;
      };
      if (pair) add(top[(x + 1) * channels + c]);
      if (bottom) {
        add(bottom[x * channels + c]);
        if (pair) add(bottom[(x + 1) * channels + c]);
      }
      out[j * channels + c] = reduceBlock(darkest, sum, n);
    }
  }
}

// Rounds up, 5 to 3, without the v + 1 that would overflow at the largest int.
int halfUp(int v) { return v / 2 + v % 2; }

}  // namespace

// Both malloc and aligned_alloc memory is released with free, so one deleter serves either choice
// in allocate.
void FreeDeleter::operator()(std::uint8_t* p) const { std::free(p); }

int levelChannels(const StoredImage& image) { return image.grayOnly ? 1 : 3; }

// Rgb24 and Grayscale8 rows are returned in place; the rest are looked up in the palette. A result
// in scratch lasts until scratch is next resized, so a caller holding two rows needs two vectors.
const std::uint8_t* sourceRowSpan(const StoredImage& image, int y, int c0, int c1,
                                  std::vector<std::uint8_t>& scratch) {
  const int channels = levelChannels(image);
  const uchar* row = image.pixels.constScanLine(y);
  if (image.layout == PixelLayout::Rgb24) return row + 3 * static_cast<std::size_t>(c0);
  if (image.pixels.format() == QImage::Format_Grayscale8) return row + c0;
  scratch.resize(static_cast<std::size_t>(c1 - c0) * channels);
  std::uint8_t* out = scratch.data();
  for (int x = c0; x < c1; ++x) {
    int index = 0;
    // Pixel 10 lies in byte 1: shifted down by 5 when the first pixel is the high bit, by 2 when
    // it is the low bit.
    if (image.layout == PixelLayout::BilevelMsb)
      index = (row[x >> 3] >> (7 - (x & 7))) & 1;
    else if (image.layout == PixelLayout::BilevelLsb)
      index = (row[x >> 3] >> (x & 7)) & 1;
    else
      index = row[x];
    const Rgb c = image.palette[index];
    // One channel means grayOnly, where red, green and blue are equal, so red stands for all
    // three.
    if (channels == 1) {
      *out++ = c.r;
    } else {
      *out++ = c.r;
      *out++ = c.g;
      *out++ = c.b;
    }
  }
  return scratch.data();
}

// Keeps a reference to the image, which must outlive this object.
ReducedLevels::ReducedLevels(const StoredImage& image) : image_(image), channels_(levelChannels(image)) {
  // Finds the smallest power of two that covers the longer side: 1000 gives 10, since 2^10 = 1024.
  // A 1 × 1 image gives 0 and so has no levels. The shift is 64-bit because the power may pass the
  // int range.
  const int extent = std::max(image.width(), image.height());
  while (extent > (std::int64_t{1} << top_)) ++top_;
}

const ReducedLevel* ReducedLevels::level(int k) {
  if (k < 1 || k > top_) return nullptr;
  // Starts at the first missing level. If one fails, those already made stay and a later call
  // tries again from there. Adding a level can move the elements of levels_, so a ReducedLevel
  // pointer from an earlier call may no longer hold.
  for (int i = static_cast<int>(levels_.size()) + 1; i <= k; ++i)
    if (!build(i)) return nullptr;
  return &levels_[k - 1];
}

// k must be levels_.size() + 1, because push_back puts the result at index k - 1. Work goes into a
// local level, so a failure leaves levels_ unchanged.
bool ReducedLevels::build(int k) {
  ReducedLevel out;
  const int belowW = k == 1 ? image_.width() : levels_[k - 2].width;
  const int belowH = k == 1 ? image_.height() : levels_[k - 2].height;
  if (!allocate(out, halfUp(belowW), halfUp(belowH), channels_)) return false;
  const bool bilevel = image_.layout == PixelLayout::BilevelMsb || image_.layout == PixelLayout::BilevelLsb;
  // Level 1 already holds bytes rather than bits, so the bilevel path is of no use above it.
  const bool ok = k == 1 ? (bilevel ? buildFromBilevel(out) : buildFromLevel(nullptr, out))
                         : buildFromLevel(&levels_[k - 2], out);
  if (!ok) return false;
  levels_.push_back(std::move(out));
  return true;
}

bool ReducedLevels::buildFromLevel(const ReducedLevel* below, ReducedLevel& out) {
  const int belowW = below ? below->width : image_.width();
  const int belowH = below ? below->height : image_.height();
  // Two buffers, because the top row must stay intact while the bottom one is expanded.
  std::vector<std::uint8_t> scratchTop;
  std::vector<std::uint8_t> scratchBottom;
  for (int y = 0; y < out.height; ++y) {
    const int y0 = 2 * y;
    // False for the last row of an odd height; combineRows then gets a null bottom.
    const bool pair = y0 + 1 < belowH;
    const std::uint8_t* top = below ? below->row(y0) : sourceRowSpan(image_, y0, 0, belowW, scratchTop);
    const std::uint8_t* bottom = nullptr;
    if (pair) bottom = below ? below->row(y0 + 1) : sourceRowSpan(image_, y0 + 1, 0, belowW, scratchBottom);
    combineRows(top, bottom, belowW, channels_, 0, out.width, out.data.get() + out.stride * y);
  }
  return true;
}

// Level 1 of a bilevel image, a byte of each of two rows (4 blocks) at a time,
// whole 64-bit words of uniform colour at once.
bool ReducedLevels::buildFromBilevel(ReducedLevel& out) {
  const int width = image_.width();
  const int height = image_.height();
  const bool msb = image_.layout == PixelLayout::BilevelMsb;
  // pairOf[byte][i]: the two bits of pixels 2i and 2i+1, first pixel high.
  std::uint8_t pairOf[256][4];
  for (int b = 0; b < 256; ++b)
    for (int i = 0; i < 4; ++i) {
      auto bit = [&](int p) { return msb ? (b >> (7 - p)) & 1 : (b >> p) & 1; };
      // With the high bit first, byte 10110000 gives pairs 2, 3, 0, 0. With the low bit first the
      // same pixels are stored as 00001101 and give the same pairs, so the code below need not
      // know the bit order.
      pairOf[b][i] = static_cast<std::uint8_t>((bit(2 * i) << 1) | bit(2 * i + 1));
    }
  // block[pattern]: the reduced value of a 2 × 2 block, pattern = top pair << 2 | bottom pair.
  std::uint8_t block[16][3];
  // Colours come from the palette, so index 0 need not be black. Pattern 8 is a block whose top
  // left pixel alone has index 1.
  for (int pattern = 0; pattern < 16; ++pattern) {
    const Rgb colours[4] = {image_.palette[(pattern >> 3) & 1], image_.palette[(pattern >> 2) & 1],
                            image_.palette[(pattern >> 1) & 1], image_.palette[pattern & 1]};
    for (int c = 0; c < 3; ++c) {
      unsigned darkest = 255;
      unsigned sum = 0;
      for (const Rgb& colour : colours) {
        const unsigned v = c == 0 ? colour.r : c == 1 ? colour.g : colour.b;
        darkest = std::min(darkest, v);
        sum += v;
      }
      block[pattern][c] = reduceBlock(darkest, sum, 4);
    }
  }
  const int channels = channels_;
  auto put = [&](std::uint8_t* o, int pattern) {
    for (int c = 0; c < channels; ++c) o[c] = block[pattern][c];
  };
  // Gray levels: the four outputs of every (top byte, bottom byte) pair at once.
  std::vector<std::uint32_t> quad;
  // The table takes 256 KiB and serves one-channel output; colour output looks up each block with
  // put.
  if (channels == 1) {
    quad.resize(65536);
    for (int t = 0; t < 256; ++t)
      for (int u = 0; u < 256; ++u) {
        std::uint8_t four[4];
        for (int i = 0; i < 4; ++i) four[i] = block[(pairOf[t][i] << 2) | pairOf[u][i]][0];
        // Copied in and later out as raw bytes, so the host's byte order does not matter.
        std::memcpy(&quad[static_cast<std::size_t>(t << 8 | u)], four, 4);
      }
  }
  const int fullBytes = width / 8;
  std::vector<std::uint8_t> scratchTop;
  std::vector<std::uint8_t> scratchBottom;
  for (int y = 0; y < out.height; ++y) {
    std::uint8_t* o = out.data.get() + out.stride * y;
    const int y0 = 2 * y;
    // The last row of an odd height has no partner, which the 2 × 2 tables cannot express.
    if (y0 + 1 >= height) {
      const std::uint8_t* top = sourceRowSpan(image_, y0, 0, width, scratchTop);
      combineRows(top, nullptr, width, channels, 0, out.width, o);
      continue;
    }
    const uchar* top = image_.pixels.constScanLine(y0);
    const uchar* bottom = image_.pixels.constScanLine(y0 + 1);
    int b = 0;
    while (b < fullBytes) {
      if (b + 8 <= fullBytes) {
        std::uint64_t wt;
        std::uint64_t wb;
        std::memcpy(&wt, top + b, 8);
        std::memcpy(&wb, bottom + b, 8);
        // Equal words of all zeros or all ones mean 32 blocks of one pattern, 0 or 15, so the
        // tables can be skipped.
        if (wt == wb && (wt == 0 || wt == ~std::uint64_t{0})) {
          const int pattern = wt == 0 ? 0 : 15;
          std::uint8_t* p = o + static_cast<std::size_t>(4 * b) * channels;
          if (channels == 1)
            std::memset(p, block[pattern][0], 32);
          else
            for (int j = 0; j < 32; ++j) put(p + 3 * j, pattern);
          b += 8;
          continue;
        }
      }
      // Does at most 8 bytes before the uniform test is tried again. end is fixed at the start, as
      // b moves.
      for (const int end = std::min(b + 8, fullBytes); b < end; ++b) {
        std::uint8_t* p = o + static_cast<std::size_t>(4 * b) * channels;
        if (channels == 1)
          std::memcpy(p, &quad[static_cast<std::size_t>(top[b] << 8 | bottom[b])], 4);
        else
          for (int i = 0; i < 4; ++i) put(p + i * channels, (pairOf[top[b]][i] << 2) | pairOf[bottom[b]][i]);
      }
    }
    // Pixels past the last whole byte. Since c0 is even, no block straddles the seam: width 21 has
    // c0 = 16, and its 5 remaining pixels fill outputs 8 to 10. Padding bits past the width are
    // not read.
    if (fullBytes * 8 < width) {
      const int c0 = fullBytes * 8;
      const std::uint8_t* t = sourceRowSpan(image_, y0, c0, width, scratchTop);
      const std::uint8_t* u = sourceRowSpan(image_, y0 + 1, c0, width, scratchBottom);
      combineRows(t, u, width - c0, channels, 0, out.width - fullBytes * 4,
                  o + static_cast<std::size_t>(fullBytes * 4) * channels);
    }
  }
  return true;
}

}  // namespace rl
