// The global white rules (exact and fixed), and the lightness histogram with
// Otsu's threshold.
#include "ink/ink_threshold.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace rl {

namespace {

constexpr std::uint64_t kAllInk = ~std::uint64_t{0};

// Pixels 0..width % 64 - 1 of the last word (all of it when width is a multiple of 64).
constexpr InkWord lastWordMask(std::int32_t width) {
  return width % 64 == 0 ? kAllInk : (InkWord{1} << (width % 64)) - 1;
}

// Eight bytes of 0 or 1 (first pixel in the low byte) packed into eight bits.
constexpr std::uint64_t packBytes(std::uint64_t zeroOrOne) {
  return (zeroOrOne * 0x0102040810204080ull) >> 56;
}

class ThresholdInk : public InkRows {
 public:
  ThresholdInk(std::unique_ptr<RowSource> source, const WhiteRule& rule)
      : source_(std::move(source)), format_(source_->info().format) {
    const RasterInfo& info = source_->info();
    width_ = info.width;
    height_ = info.height;
    const std::int64_t words = inkWordCount(width_);
    ink_.assign(static_cast<std::size_t>(words), 0);
    // Whole words of input, so the converters never test for the row's end;
    // the padding past rowBytes stays zero and its ink is masked off.
    raw_.assign(static_cast<std::size_t>(words * 8 * bitsPerPixel(format_)), 0);
    exact_ = rule.kind == WhiteRuleKind::Exact;
    // Ink when 299 R + 587 G + 114 B + 500 < 1000 N, i.e. L < N.
    if (!exact_) rgbLimit_ = 1000u * static_cast<std::uint32_t>(rule.threshold) - 500u;
    bool ink[256];
    for (int i = 0; i < 256; ++i) {
      const Rgb c = info.palette[i];
      ink[i] = exact_ ? !isWhite(c) : lightness(c.r, c.g, c.b) < rule.threshold;
      inkByte_[i] = ink[i] ? 1 : 0;
    }
    // On a gray ramp both rules make ink of exactly the values below some k.
    inkBelow_ = 0;
    while (inkBelow_ < 256 && ink[inkBelow_]) ++inkBelow_;
    if (std::find(ink + inkBelow_, ink + 256, true) != ink + 256) inkBelow_ = -1;
    // A bilevel byte holds eight pixels, first in the high bit; its ink byte
    // has the first pixel in the low bit.
    for (int b = 0; b < 256; ++b) {
      std::uint8_t out = 0;
      for (int k = 0; k < 8; ++k) out |= static_cast<std::uint8_t>(ink[(b >> (7 - k)) & 1] << k);
      bilevelByte_[b] = out;
    }
  }

  const InkWord* next() override {
    if (row_ == height_) return nullptr;
    source_->readRow(raw_.data());
    ++row_;
    switch (format_) {
      case RowFormat::Bilevel:
        bilevel();
        break;
      case RowFormat::Indexed8:
        if (inkBelow_ >= 0)
          indexedBelow();
        else
          indexed();
        break;
      case RowFormat::Rgb24:
        if (exact_)
          rgb<true>();
        else
          rgb<false>();
        break;
    }
    if (!ink_.empty()) ink_.back() &= lastWordMask(width_);
    return ink_.data();
  }

 private:
  void bilevel() {
    const std::uint8_t* in = raw_.data();
    for (InkWord& word : ink_) {
      InkWord w = 0;
      for (int k = 0; k < 8; ++k) w |= InkWord{bilevelByte_[in[k]]} << (8 * k);
      word = w;
      in += 8;
    }
  }

  void indexed() {
    const std::uint8_t* in = raw_.data();
    for (InkWord& word : ink_) {
      InkWord w = 0;
      for (int g = 0; g < 8; ++g) {
        std::uint64_t bytes = 0;
        for (int k = 0; k < 8; ++k) bytes |= std::uint64_t{inkByte_[in[k]]} << (8 * k);
        w |= packBytes(bytes) << (8 * g);
        in += 8;
      }
      word = w;
    }
  }

  // Ink where the value is below k = inkBelow_, eight values at a time. The
  // low seven bits plus 128 - k reach the high bit exactly when they are at
  // least k; above 128, plus 256 - k when at least k - 128. No byte carries
  // into the next.
  void indexedBelow() {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const bool upper = inkBelow_ > 128;
    const std::uint64_t bias = kOnes * static_cast<std::uint64_t>(upper ? 256 - inkBelow_ : 128 - inkBelow_);
    const std::uint8_t* in = raw_.data();
    for (InkWord& word : ink_) {
      InkWord w = 0;
      for (int g = 0; g < 8; ++g, in += 8) {
        std::uint64_t values;
        std::memcpy(&values, in, 8);
        if constexpr (std::endian::native == std::endian::big) values = __builtin_bswap64(values);
        const std::uint64_t reached = (values & ~kHigh) + bias;
        const std::uint64_t ink = upper ? ~(values & reached) : ~(values | reached);
        w |= packBytes((ink & kHigh) >> 7) << (8 * g);
      }
      word = w;
    }
  }

  template <bool exact>
  void rgb() {
    const std::uint8_t* in = raw_.data();
    for (InkWord& word : ink_) {
      InkWord w = 0;
      for (int k = 0; k < 64; ++k, in += 3) {
        const std::uint32_t r = in[0], g = in[1], b = in[2];
        const bool ink = exact ? (r & g & b) != 255 : 299 * r + 587 * g + 114 * b < rgbLimit_;
        w |= InkWord{ink} << k;
      }
      word = w;
    }
  }

  std::unique_ptr<RowSource> source_;
  RowFormat format_;
  bool exact_ = true;
  std::uint32_t rgbLimit_ = 0;
  std::uint8_t inkByte_[256] = {};
  std::uint8_t bilevelByte_[256] = {};
  int inkBelow_ = -1;  // k when ink is exactly the values below k, else -1
  std::vector<std::uint8_t> raw_;
  std::vector<InkWord> ink_;
  std::int32_t row_ = 0;
};

}  // namespace

std::unique_ptr<InkRows> thresholdInk(std::unique_ptr<RowSource> source, const WhiteRule& rule) {
  if (!source) throw std::invalid_argument("thresholdInk: no source");
  if (rule.kind != WhiteRuleKind::Exact && rule.kind != WhiteRuleKind::Fixed)
    throw std::invalid_argument("thresholdInk: only the exact and fixed rules");
  if (rule.kind == WhiteRuleKind::Fixed && (rule.threshold < 1 || rule.threshold > 255))
    throw std::invalid_argument("thresholdInk: threshold outside 1..255");
  return std::make_unique<ThresholdInk>(std::move(source), rule);
}

std::array<std::uint64_t, 256> lightnessHistogram(RowSource& source, const StopCheck* stop) {
  const RasterInfo& info = source.info();
  std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes(info)));
  std::array<std::uint64_t, 256> histogram{};
  // Counts of stored values (bilevel and indexed rows), folded through the
  // palette's lightness at the end. Four tables keep consecutive equal
  // values from waiting on each other's increments.
  std::uint64_t counts[4][256] = {};
  std::uint64_t ones = 0;
  for (std::int32_t y = 0; y < info.height; ++y) {
    if (y % kStopCheckRows == 0) throwIfStopped(stop);
    source.readRow(row.data());
    switch (info.format) {
      case RowFormat::Bilevel:
        // Bits past the width are 0, so every set bit is a pixel of value 1.
        for (const std::uint8_t b : row) ones += static_cast<unsigned>(std::popcount(b));
        break;
      case RowFormat::Indexed8: {
        std::size_t x = 0;
        for (; x + 4 <= row.size(); x += 4) {
          ++counts[0][row[x]];
          ++counts[1][row[x + 1]];
          ++counts[2][row[x + 2]];
          ++counts[3][row[x + 3]];
        }
        for (; x < row.size(); ++x) ++counts[0][row[x]];
        break;
      }
      case RowFormat::Rgb24:
        for (std::size_t x = 0; x < row.size(); x += 3)
          ++histogram[lightness(row[x], row[x + 1], row[x + 2])];
        break;
    }
  }
  if (info.format == RowFormat::Bilevel) {
    counts[0][1] = ones;
    counts[0][0] = std::uint64_t(info.width) * std::uint64_t(info.height) - ones;
  }
  if (info.format != RowFormat::Rgb24)
    for (int i = 0; i < 256; ++i) {
      const Rgb c = info.palette[i];
      histogram[lightness(c.r, c.g, c.b)] += counts[0][i] + counts[1][i] + counts[2][i] + counts[3][i];
    }
  return histogram;
}

// For each N, ink is L < N and white L >= N; the chosen N maximises the
// between-class variance n0 n1 (m0 - m1)^2 (counts and sums exact, the
// variance in long double). Where several N give the same maximum (empty
// bins between the classes), the middle of the first such stretch is taken,
// rounded down. A histogram with fewer than two distinct values has no
// split; it gives 128, the middle, so a uniform light sheet is all paper
// and a uniform dark one all ink.
int otsuThreshold(const std::array<std::uint64_t, 256>& histogram) {
  using Wide = unsigned __int128;
  Wide total = 0;
  Wide totalSum = 0;
  for (int i = 0; i < 256; ++i) {
    total += histogram[i];
    totalSum += Wide{histogram[i]} * static_cast<unsigned>(i);
  }
  Wide n0 = 0;
  Wide s0 = 0;
  long double best = 0;
  int first = 0;
  int last = 0;
  for (int t = 1; t <= 255; ++t) {
    n0 += histogram[t - 1];
    s0 += Wide{histogram[t - 1]} * static_cast<unsigned>(t - 1);
    if (n0 == 0 || n0 == total) continue;
    const auto c0 = static_cast<long double>(n0);
    const auto c1 = static_cast<long double>(total - n0);
    const long double d = static_cast<long double>(s0) / c0 - static_cast<long double>(totalSum - s0) / c1;
    const long double between = c0 * c1 * d * d;
    if (between > best) {
      best = between;
      first = last = t;
    } else if (between == best && last == t - 1) {
      last = t;
    }
  }
  return best > 0 ? (first + last) / 2 : 128;
}

}  // namespace rl
