/*
 * Finds the stretches of non-white pixels in an image row, as first and last column, both
 * inclusive. The row's layout picks a scanner for bits, palette bytes or RGB triples; each passes
 * its ink and white changes to one RunBuilder, which holds the run still open. Whole words that
 * cannot change that state are skipped, so the scanners have to go left to right, and a final
 * finish() closes a run that reaches the right edge.
 */
#include "imaging/row_runs.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace rl {

namespace {

// Collects runs from a left-to-right sequence of ink / white decisions.
class RunBuilder {
 public:
  explicit RunBuilder(std::vector<PixelRun>& runs) : runs_(runs) {}
  bool inRun() const { return inRun_; }
  void open(int x) {
    start_ = x;
    inRun_ = true;
  }
  void close(int lastInk) {
    runs_.push_back({start_, lastInk});
    inRun_ = false;
  }
  void pixel(int x, bool ink) {
    if (ink && !inRun_) open(x);
    else if (!ink && inRun_) close(x - 1);
  }
  void finish(int width) {
    if (inRun_) close(width - 1);
  }

 private:
  std::vector<PixelRun>& runs_;
  int start_ = 0;
  bool inRun_ = false;
};

// Bit order of a 64-pixel word: Msb puts the first pixel in bit 63 (bytes
// loaded big-endian), Lsb in bit 0 (bytes loaded little-endian).
enum class BitOrder { Msb, Lsb };

template <BitOrder order>
std::uint64_t loadWord(const uchar* p, int bytes) {
  // Cleared first, so that the bytes a short tail does not load are 0. Loading only the bytes
  // asked for keeps the read inside the row.
  std::uint64_t w = 0;
  std::memcpy(&w, p, static_cast<std::size_t>(bytes));
  if constexpr (std::endian::native == std::endian::little) {
    if constexpr (order == BitOrder::Msb) w = __builtin_bswap64(w);
  } else {
    if constexpr (order == BitOrder::Lsb) w = __builtin_bswap64(w);
  }
  return w;
}

// Pixels at index >= from of a word.
template <BitOrder order>
std::uint64_t fromPixel(std::uint64_t w, int from) {
  // A shift by 64 would be undefined.
  if (from >= 64) return 0;
  return order == BitOrder::Msb ? w & (~std::uint64_t{0} >> from) : w & (~std::uint64_t{0} << from);
}

// Index of the first set pixel of a non-zero word.
template <BitOrder order>
int firstPixel(std::uint64_t w) {
  return order == BitOrder::Msb ? std::countl_zero(w) : std::countr_zero(w);
}

// Pixels 0..count-1 of a word set, the rest clear.
template <BitOrder order>
std::uint64_t firstPixels(int count) {
  if (count >= 64) return ~std::uint64_t{0};
  return order == BitOrder::Msb ? ~(~std::uint64_t{0} >> count) : (std::uint64_t{1} << count) - 1;
}

template <BitOrder order>
void bilevelRuns(const uchar* row, int width, std::uint64_t inkWhenSet, RunBuilder& runs) {
  const int fullWords = width / 64;
  const int tailPixels = width % 64;
  // Turns every word into 1 for ink: flip is 0 if set bits are ink, and all ones if clear bits
  // are.
  const std::uint64_t flip = ~inkWhenSet;
  const int words = fullWords + (tailPixels ? 1 : 0);
  for (int i = 0; i < words; ++i) {
    const bool tail = i == fullWords;
    std::uint64_t ink =
        loadWord<order>(row + 8 * static_cast<qsizetype>(i), tail ? (tailPixels + 7) / 8 : 8) ^ flip;
    // Done after the flip, which may have turned clear padding bits into ink.
    if (tail) ink &= firstPixels<order>(tailPixels);  // padding is white
    if (!runs.inRun() && ink == 0) continue;
    // A masked tail is never all ones, so a run that reaches it is closed there, at width - 1 at
    // the latest.
    if (runs.inRun() && ink == ~std::uint64_t{0}) continue;
    const int base = 64 * i;
    int pos = 0;
    for (;;) {
      // Looks for ink outside a run and for white inside one, so each hit flips the state. Ink at
      // pixels 3 to 5 of word 1 opens at 67; the white at pixel 6 then closes the run at 69.
      const std::uint64_t next = fromPixel<order>(runs.inRun() ? ~ink : ink, pos);
      if (next == 0) break;
      pos = firstPixel<order>(next);
      if (runs.inRun()) runs.close(base + pos - 1);
      else runs.open(base + pos);
    }
  }
}

constexpr std::uint64_t broadcast(uchar b) { return 0x0101010101010101ull * b; }

// True when some byte of w equals b.
constexpr bool hasByte(std::uint64_t w, uchar b) {
  // Bytes equal to b become 0, and only a zero byte makes the subtraction below leave a top bit
  // that ~x keeps, or start a borrow.
  const std::uint64_t x = w ^ broadcast(b);
  return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

void byteRuns(const StoredImage& image, const uchar* row, int width, RunBuilder& runs) {
  bool white[256];
  int whiteCount = 0;
  int someWhite = -1;
  for (int i = 0; i < 256; ++i) {
    white[i] = isWhite(image.palette[i]);
    if (white[i]) {
      ++whiteCount;
      // Takes the first white index, but 255 if that is white too. Only words filled with this one
      // index are skipped as white.
      if (someWhite < 0 || i == 255) someWhite = i;
    }
  }
  int x = 0;
  if (whiteCount > 0) {
    const auto skip = static_cast<uchar>(someWhite);
    const std::uint64_t allWhite = broadcast(skip);
    const bool onlyWhite = whiteCount == 1;
    while (x + 8 <= width) {
      std::uint64_t w;
      std::memcpy(&w, row + x, 8);
      if (!runs.inRun() && w == allWhite) {
        x += 8;
        continue;
      }
      // With a second white index, the absence of skip would not prove the eight pixels to be ink.
      if (runs.inRun() && onlyWhite && !hasByte(w, skip)) {
        x += 8;
        continue;
      }
      for (const int end = x + 8; x < end; ++x) runs.pixel(x, !white[row[x]]);
    }
  }
  for (; x < width; ++x) runs.pixel(x, !white[row[x]]);
}

void rgbRuns(const uchar* row, int width, RunBuilder& runs) {
  int x = 0;
  while (x + 8 <= width) {
    std::uint64_t w[3];
    std::memcpy(w, row + 3 * static_cast<qsizetype>(x), 24);
    // The AND is all ones only if all 24 bytes are 255, that is, eight white pixels.
    if (!runs.inRun() && (w[0] & w[1] & w[2]) == ~std::uint64_t{0}) {
      x += 8;
      continue;
    }
    for (const int end = x + 8; x < end; ++x) {
      const uchar* p = row + 3 * static_cast<qsizetype>(x);
      runs.pixel(x, (p[0] & p[1] & p[2]) != 255);
    }
  }
  for (; x < width; ++x) {
    const uchar* p = row + 3 * static_cast<qsizetype>(x);
    runs.pixel(x, (p[0] & p[1] & p[2]) != 255);
  }
}

}  // namespace

void findRowRuns(const StoredImage& image, int y, std::vector<PixelRun>& runs) {
  runs.clear();
  const int width = image.width();
  const uchar* row = image.pixels.constScanLine(y);
  RunBuilder builder(runs);
  switch (image.layout) {
    case PixelLayout::BilevelMsb:
    case PixelLayout::BilevelLsb: {
      const bool white0 = isWhite(image.palette[0]);
      const bool white1 = isWhite(image.palette[1]);
      if (white0 && white1) return;
      // With both colours ink, the bits do not matter and the row is one run. Past this point
      // exactly one colour is white.
      if (!white0 && !white1) {
        if (width > 0) runs.push_back({0, width - 1});
        return;
      }
      const std::uint64_t inkWhenSet = white0 ? ~std::uint64_t{0} : 0;
      if (image.layout == PixelLayout::BilevelMsb)
        bilevelRuns<BitOrder::Msb>(row, width, inkWhenSet, builder);
      else
        bilevelRuns<BitOrder::Lsb>(row, width, inkWhenSet, builder);
      break;
    }
    case PixelLayout::Byte:
      byteRuns(image, row, width, builder);
      break;
    case PixelLayout::Rgb24:
      rgbRuns(row, width, builder);
      break;
  }
  builder.finish(width);
}

// Looks up the colour of every pixel, with no skipping by words and no case for each layout; the
// runs have the same form as those of findRowRuns().
void findRowRunsPerPixel(const StoredImage& image, int y, std::vector<PixelRun>& runs) {
  runs.clear();
  RunBuilder builder(runs);
  for (int x = 0; x < image.width(); ++x) builder.pixel(x, !isWhite(pixelAt(image, x, y)));
  builder.finish(image.width());
}

}  // namespace rl
