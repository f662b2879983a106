// The white rules and speck removal on synthetic A0 scans at 300 dpi
// (9933 × 14043): a clean drawing is held as bits, and gray scans of it are
// generated row by row as a source pulls them (deterministic noise), so the
// scan itself is never held. Reports how many pixels' ink agrees with the
// drawing, speck removal, and the speed of each rule.
//
//   ink_bench            all four parts
//   ink_bench speed      only the speed part
#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ink/ink_adaptive.h"
#include "ink/ink_rows.h"
#include "ink/ink_threshold.h"
#include "ink/speck_filter.h"
#include "ink/white_rule.h"

namespace {

using Clock = std::chrono::steady_clock;
using rl::InkWord;

constexpr int kWidth = 9933;
constexpr int kHeight = 14043;
// 300 dots in 25.4 mm are 11811.02 to the metre, cut to a whole number. Both the scans' info and
// the adaptive window's side take it from here.
constexpr std::int32_t kDotsPerMeter = 11811;  // 300 dpi
// 139,489,119 pixels, held as a double so that shares and rates divide without truncation.
constexpr double kPixels = double(kWidth) * kHeight;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// This thread's processor time: the machine may be shared, and waiting for
// a core is no part of a rule's cost.
double cpuSeconds() {
  // Only the calling thread is counted: work handed to another thread would not show in these
  // times.
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// A bit image in ink-row layout (bit x % 64 of word x / 64).
class Bits {
 public:
  Bits() : words_(static_cast<std::size_t>(kStride) * kHeight, 0) {}
  // Points off the sheet are dropped, so shapes may run over an edge without clipping themselves.
  // It also keeps the unused high bits of a row's last word at 0, which compare relies on.
  void set(int x, int y) {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    words_[static_cast<std::size_t>(y) * kStride + x / 64] |= InkWord{1} << (x % 64);
  }
  // Off the sheet reads as paper, so Specks can look one pixel past the edge.
  bool at(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return false;
    return (words_[static_cast<std::size_t>(y) * kStride + x / 64] >> (x % 64)) & 1;
  }
  const InkWord* row(int y) const { return words_.data() + static_cast<std::size_t>(y) * kStride; }
  std::uint64_t count() const {
    std::uint64_t n = 0;
    for (const InkWord w : words_) n += static_cast<unsigned>(std::popcount(w));
    return n;
  }
  // 156 words a row. The last word holds 13 pixels (x 9920 to 9932) and 51 unused bits.
  static constexpr int kStride = (kWidth + 63) / 64;

 private:
  std::vector<InkWord> words_;
};

// The clean drawing: a frame, a grid, lines of several widths, circles,
// text-like strokes, hatching and a few filled shapes. No part is smaller
// than a stroke of width 3, so none is a speck.
class Drawing : public Bits {
 public:
  // All shapes draw from one generator with a fixed seed, in the order written. A shape added or
  // taken out in the middle changes every random shape after it, and with them the printed
  // figures.
  Drawing() {
    std::mt19937 rng(20240602);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    // Nine one-pixel rectangles side by side for each edge, so the frame is 9 pixels thick; the
    // left side covers x 150 to 158, as rect leaves out its far end.
    for (int i = 0; i < 9; ++i) {
      rect(150 + i, 150, 151 + i, kHeight - 150);
      rect(kWidth - 151 - i, 150, kWidth - 150 - i, kHeight - 150);
      rect(150, 150 + i, kWidth - 150, 151 + i);
      rect(150, kHeight - 151 - i, kWidth - 150, kHeight - 150 - i);
    }
    // Width 1 takes the single-pixel branch of line, so the grid is one pixel wide.
    for (int x = 450; x < kWidth - 300; x += 525) line(x, 300, x, kHeight - 300, 1);
    for (int y = 450; y < kHeight - 300; y += 525) line(300, y, kWidth - 300, y, 1);
    // 1 and 2 stand twice, so about half of the 400 lines are thin ones.
    const double widths[] = {1, 1, 2, 2, 3, 4, 6, 8};
    for (int i = 0; i < 400; ++i) {
      const double width = widths[rng() % 8];
      const double x0 = uniform(300, kWidth - 300);
      const double y0 = uniform(300, kHeight - 300);
      // One third each of slanted, horizontal and vertical lines. The straight ones are cut 300
      // pixels before the edge.
      const unsigned kind = rng() % 3;
      if (kind == 0)
        line(x0, y0, uniform(300, kWidth - 300), uniform(300, kHeight - 300), width);
      else if (kind == 1)
        line(x0, y0, std::min(kWidth - 300.0, x0 + uniform(150, 4500)), y0, width);
      else
        line(x0, y0, x0, std::min(kHeight - 300.0, y0 + uniform(150, 4500)), width);
    }
    // Centres keep 450 pixels from the edge but radii go up to 1100, so some circles leave the
    // sheet and set drops that part.
    for (int i = 0; i < 180; ++i)
      circle(uniform(450, kWidth - 450), uniform(450, kHeight - 450), uniform(15, 1100), 1 + rng() % 4);
    // A block is 1 to 6 lines of 10 to 49 glyphs, each glyph three short strokes in random
    // directions. Steps of 0.8 of the size across and 1.6 down space them like text.
    for (int block = 0; block < 60; ++block) {
      const double bx = uniform(400, kWidth - 2300);
      const double by = uniform(400, kHeight - 600);
      const double size = uniform(25, 70);
      const int lines = 1 + static_cast<int>(rng() % 6);
      const int glyphs = 10 + static_cast<int>(rng() % 40);
      for (int l = 0; l < lines; ++l)
        for (int g = 0; g < glyphs; ++g) {
          const double gx = bx + g * size * 0.8;
          const double gy = by + l * size * 1.6;
          for (int k = 0; k < 3; ++k) {
            const double x = gx + uniform(0, size * 0.6);
            const double y = gy + uniform(0, size * 0.6);
            const double a = uniform(0, 2 * M_PI);
            // The stroke grows with the glyph but never falls under 3 pixels: size 30 would give
            // 2.5 and gets 3, size 60 gets 5.
            line(x, y, x + std::cos(a) * size * 0.4, y + std::sin(a) * size * 0.4, std::max(3.0, size / 12));
          }
        }
    }
    for (int i = 0; i < 10; ++i) {
      const int x = static_cast<int>(uniform(400, kWidth - 1200));
      const int y = static_cast<int>(uniform(400, kHeight - 1200));
      const int w = static_cast<int>(uniform(100, 800));
      const int h = static_cast<int>(uniform(100, 800));
      // Slanted lines at 45 degrees, cut to the w by h box. d is the distance along the left side
      // and then along the bottom. With w 100 and h 200, d = 48 runs from (0, 48) to (48, 0), and
      // d = 240 from (40, 200) to (100, 140).
      for (int d = 0; d < w + h; d += 24)
        line(x + std::max(0, d - h), y + std::min(d, h), x + std::min(d, w), y + std::max(0, d - w), 3);
    }
    // Rectangles and discs in turn, four of each, with no outline of their own.
    for (int i = 0; i < 8; ++i) {
      const double x = uniform(400, kWidth - 700);
      const double y = uniform(400, kHeight - 700);
      const double size = uniform(40, 250);
      if (i % 2)
        rect(int(x), int(y), int(x + size), int(y + size * 0.6));
      else
        disc(x, y, size / 2);
    }
  }

 private:
  // x1 and y1 are exclusive, so a rectangle with x1 equal to x0 draws nothing.
  void rect(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y);
  }
  // Tests every pixel of the bounding square against the radius. A disc of width 3 centred on a
  // pixel fills the 3 by 3 block around it, since the corners lie at squared distance 2, within
  // 2.25.
  void disc(double cx, double cy, double r) {
    for (int y = int(cy - r); y <= int(cy + r); ++y)
      for (int x = int(cx - r); x <= int(cx + r); ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) set(x, y);
  }
  // Stamped along its length, one pixel at a time (8-connected when thin).
  void line(double x0, double y0, double x1, double y1, double width) {
    // About one step for each pixel of length: (0, 0) to (3, 4) takes 5. The least is 1, because a
    // line of no length would otherwise divide by zero below.
    const int steps = std::max(1, int(std::hypot(x1 - x0, y1 - y0)));
    for (int i = 0; i <= steps; ++i) {
      const double x = x0 + (x1 - x0) * i / steps;
      const double y = y0 + (y1 - y0) * i / steps;
      if (width <= 1.5)
        set(int(x), int(y));
      else
        disc(x, y, width / 2);
    }
  }
  void circle(double cx, double cy, double r, double width) {
    // One step for each pixel of circumference; the smallest radius drawn here, 15, gives 94. The
    // loop stops before the full turn, as that point is the first one again.
    const int steps = std::max(16, int(2 * M_PI * r));
    for (int i = 0; i < steps; ++i) {
      const double a = 2 * M_PI * i / steps;
      if (width <= 1.5)
        set(int(cx + r * std::cos(a)), int(cy + r * std::sin(a)));
      else
        disc(cx + r * std::cos(a), cy + r * std::sin(a), width / 2);
    }
  }
};

// Dark specks of 1 to 4 pixels (8-connected random shapes) on bare paper,
// at least one pixel of paper from the drawing and from each other, so each
// stays a component of its own. pixels[i] lists (x, y, speck) row by row.
struct Specks {
  struct Pixel {
    int x;
    int y;
    int speck;
  };
  Bits bits;
  std::vector<Pixel> pixels;
  int count = 0;

  // Tries random shapes until the wanted number has found a place, so wanted must be a number that
  // the bare paper can hold. A fixed seed keeps the specks the same from run to run.
  Specks(const Drawing& drawing, int wanted) {
    std::mt19937 rng(99);
    // True when the pixel is on the sheet and its 3 by 3 surroundings hold neither drawing nor an
    // earlier speck. The shape being tried is not in bits yet, so its own pixels do not stand in
    // its way.
    auto clear = [&](int x, int y) {
      for (int v = y - 1; v <= y + 1; ++v)
        for (int u = x - 1; u <= x + 1; ++u)
          if (drawing.at(u, v) || bits.at(u, v)) return false;
      return x >= 0 && y >= 0 && x < kWidth && y < kHeight;
    };
    while (count < wanted) {
      const int size = 1 + static_cast<int>(rng() % 4);
      std::vector<std::pair<int, int>> shape = {
          {static_cast<int>(rng() % kWidth), static_cast<int>(rng() % kHeight)}};
      // Grows the shape from a random member by a step of -1 to 1 each way. A pixel already in the
      // shape, the step of 0 and 0 included, is not added and the loop draws again, so the size is
      // reached exactly.
      while (static_cast<int>(shape.size()) < size) {
        const auto [x, y] = shape[rng() % shape.size()];
        const std::pair<int, int> next{x + static_cast<int>(rng() % 3) - 1,
                                       y + static_cast<int>(rng() % 3) - 1};
        if (std::find(shape.begin(), shape.end(), next) == shape.end()) shape.push_back(next);
      }
      // One blocked pixel discards the whole shape before anything is set; trimming it instead
      // would leave specks of another size than the one drawn.
      if (!std::all_of(shape.begin(), shape.end(), [&](auto p) { return clear(p.first, p.second); }))
        continue;
      for (const auto& [x, y] : shape) {
        bits.set(x, y);
        pixels.push_back({x, y, count});
      }
      ++count;
    }
    // speckRemoval walks this list with a single index as the rows come, which works only while y
    // never falls. The order within a row is free.
    std::sort(pixels.begin(), pixels.end(), [](const Pixel& a, const Pixel& b) { return a.y < b.y; });
  }
};

// Lighting and levels of a gray scan. Noise is Gaussian, sd as given,
// added after the lighting.
struct ScanLook {
  // Gray levels from 0, black, to 255, white. The scans below fill the fields by position, so
  // their order counts: in {245, 3, 130, 8, 0.45} the last is foldLight.
  double paper;
  double paperSd;
  double ink;
  double inkSd;
  // Darkest lighting at the fold across the sheet's middle (1: none).
  double foldLight = 1;
  // The distance from the middle at which the shadow has faded to 1/e. With foldLight 0.45 the
  // light is 0.45 at the fold and about 0.80 at 1200 rows from it.
  double foldWidth = 1200;  // pixels
};

// Rows of a gray scan made on demand from the drawing (and specks, drawn in
// ink): any row can be made at any time, always the same.
class ScanMaker {
 public:
  // The noise is drawn once into two tables of 65536 values, so a pixel costs a lookup and not a
  // normal variate. The drawing and the specks are kept by reference and must outlive the maker;
  // specks may be null.
  ScanMaker(const Drawing& drawing, const Bits* specks, const ScanLook& look)
      : drawing_(drawing), specks_(specks), look_(look), paperNoise_(1 << 16), inkNoise_(1 << 16) {
    std::mt19937 rng(4242);
    std::normal_distribution<double> normal(0, 1);
    for (std::size_t i = 0; i < paperNoise_.size(); ++i) {
      paperNoise_[i] = static_cast<std::int16_t>(std::lround(normal(rng) * look.paperSd));
      inkNoise_[i] = static_cast<std::int16_t>(std::lround(normal(rng) * look.inkSd));
    }
  }

  void make(int y, std::uint8_t* out) const {
    const double d = (y - kHeight / 2.0) / look_.foldWidth;
    // 1 far from the fold and foldLight at the middle row, along a bell curve. Paper and ink are
    // dimmed by the same factor.
    const double light = 1 - (1 - look_.foldLight) * std::exp(-d * d);
    const int paper = static_cast<int>(std::lround(look_.paper * light));
    const int ink = static_cast<int>(std::lround(look_.ink * light));
    const InkWord* drawn = drawing_.row(y);
    const InkWord* speck = specks_ ? specks_->row(y) : nullptr;
    // The state depends on y alone, so a row comes out the same whichever rows were made before
    // it. The threshold pass therefore sees exactly the scan that the histogram pass measured. y +
    // 1 keeps row 0 from starting at zero.
    std::uint64_t state = 0x9e3779b97f4a7c15ull * static_cast<std::uint64_t>(y + 1);
    for (int x0 = 0; x0 < kWidth; x0 += 64) {
      // One word of 64 pixels at a time, drawing and specks merged; the inner loop shifts it so
      // that bit 0 is the current pixel.
      InkWord bits = drawn[x0 / 64] | (speck ? speck[x0 / 64] : 0);
      const int end = std::min(kWidth, x0 + 64);
      std::uint64_t random = 0;
      for (int x = x0; x < end; ++x, bits >>= 1) {
        // One 64-bit draw serves four pixels, 16 bits each, which is just the range of the noise
        // tables. x0 is a multiple of 64, so each word begins with a fresh draw.
        if ((x & 3) == 0) random = next(state);
        const std::size_t i = random & 0xffff;
        random >>= 16;
        const int v = (bits & 1) ? ink + inkNoise_[i] : paper + paperNoise_[i];
        // Without the clamp bright paper would wrap to black: 245 with noise of 15 is 260, which a
        // byte stores as 4.
        out[x] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
      }
    }
  }

 private:
  // wyrand: 64 random bits a step.
  static std::uint64_t next(std::uint64_t& state) {
    // Steps the state by a constant, multiplies to 128 bits and folds the two halves together by
    // exclusive or. The 128-bit type is an extension of GCC and Clang.
    state += 0xa0761d6478bd642full;
    const unsigned __int128 m = static_cast<unsigned __int128>(state) * (state ^ 0xe7037ed1a0b428dbull);
    return static_cast<std::uint64_t>(m >> 64) ^ static_cast<std::uint64_t>(m);
  }

  const Drawing& drawing_;
  const Bits* specks_;
  ScanLook look_;
  std::vector<std::int16_t> paperNoise_;
  std::vector<std::int16_t> inkNoise_;
};

rl::RasterInfo grayInfo() {
  rl::RasterInfo info;
  info.width = kWidth;
  info.height = kHeight;
  info.format = rl::RowFormat::Indexed8;
  // Each index stands for the gray of the same value, so the bytes ScanMaker writes are the
  // lightness itself.
  for (int i = 0; i < 256; ++i) info.palette[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
  info.dotsPerMeterX = info.dotsPerMeterY = kDotsPerMeter;
  return info;
}

// The scan, row after row as a decoder would give it.
class ScanSource : public rl::RowSource {
 public:
  // Runs down the sheet once, so each pass needs a new source. The maker is held by reference and
  // has to outlive it.
  explicit ScanSource(const ScanMaker& maker) : maker_(maker) { info_ = grayInfo(); }
  void readRow(std::uint8_t* row) override { maker_.make(next_++, row); }

 private:
  const ScanMaker& maker_;
  int next_ = 0;
};

// For speed alone: a bank of rows taken across the sheet, handed out in
// turn, so reading a row costs a copy and the rule's own work shows.
class ReplaySource : public rl::RowSource {
 public:
  // The bank is held by reference and must consist of whole rows of rowBytes(info) bytes, since
  // readRow finds a row by that length.
  ReplaySource(const rl::RasterInfo& info, const std::vector<std::uint8_t>& bank)
      : bank_(bank), bytes_(static_cast<std::size_t>(rl::rowBytes(info))) {
    info_ = info;
  }
  void readRow(std::uint8_t* row) override {
    const std::size_t rows = bank_.size() / bytes_;
    // Starts again at the top when the bank runs out: with 512 rows, row 512 of the sheet is bank
    // row 0.
    std::memcpy(row, bank_.data() + (next_++ % rows) * bytes_, bytes_);
  }

 private:
  const std::vector<std::uint8_t>& bank_;
  std::size_t bytes_;
  std::size_t next_ = 0;
};

// What a stage made, row by row, against the drawing.
struct Agreement {
  std::uint64_t falseInk = 0;  // paper made ink
  std::uint64_t lostInk = 0;   // drawing made white
  double seconds = 0;          // processor time, making the scan included
  // Both kinds of error weigh the same, measured against every pixel of the sheet. Ink covers only
  // part of it, so even heavy ink loss moves this figure little.
  double share() const { return 1 - double(falseInk + lostInk) / kPixels; }
};

// Pulls the whole sheet through the stage and counts differing pixels. If given, each gets every
// row, in order from 0, before the next one is pulled.
Agreement compare(rl::InkRows& rows, const Bits& truth,
                  const std::function<void(int, const InkWord*)>& each = {}) {
  Agreement a;
  const double start = cpuSeconds();
  std::vector<rl::PixelRun> runs;
  for (int y = 0; y < kHeight; ++y) {
    const InkWord* got = rows.next();
    // The runs are not read here, but finding them is part of the reported seconds.
    rl::findInkRuns(got, kWidth, runs);
    const InkWord* want = truth.row(y);
    // Whole words are compared, so a stage must leave the 51 unused bits of the last word clear;
    // any set there would count as false ink.
    for (int i = 0; i < Bits::kStride; ++i) {
      a.falseInk += static_cast<unsigned>(std::popcount(got[i] & ~want[i]));
      a.lostInk += static_cast<unsigned>(std::popcount(want[i] & ~got[i]));
    }
    if (each) each(y, got);
  }
  a.seconds = cpuSeconds() - start;
  return a;
}

void report(const char* what, const Agreement& a) {
  std::printf("  %-34s agreement %8.4f %%  (paper made ink %10llu, ink lost %9llu)  %6.2f s\n", what,
              100 * a.share(), static_cast<unsigned long long>(a.falseInk),
              static_cast<unsigned long long>(a.lostInk), a.seconds);
}

// Otsu's threshold from a full pass over a fresh scan; the pass's time too.
int automaticThreshold(const ScanMaker& maker, double& seconds) {
  const double start = cpuSeconds();
  // The histogram uses this source up. Callers build another from the same maker, which yields the
  // same pixels.
  ScanSource source(maker);
  const int n = rl::otsuThreshold(rl::lightnessHistogram(source));
  seconds = cpuSeconds() - start;
  return n;
}

void automaticOnGray(const Drawing& drawing) {
  std::printf("(1) automatic on a gray scan, paper 235 sd 4, ink 60 sd 20 (target >= 99.5 %%)\n");
  const ScanMaker maker(drawing, nullptr, {235, 4, 60, 20});
  double histogramSeconds = 0;
  const int n = automaticThreshold(maker, histogramSeconds);
  // The automatic rule is put together from its two passes: Otsu's number from the first becomes a
  // fixed threshold for the second. The histogram's time is printed apart and is not in the
  // agreement line.
  auto rows = rl::thresholdInk(std::make_unique<ScanSource>(maker), {rl::WhiteRuleKind::Fixed, n});
  const Agreement a = compare(*rows, drawing);
  std::printf("  Otsu threshold %d (histogram pass %.2f s)\n", n, histogramSeconds);
  report("automatic", a);
}

void unevenLight(const Drawing& drawing) {
  std::printf(
      "(2) uneven light: ink 130 sd 8 on paper 245 sd 3, fold shadow to 45 %% (target adaptive >= 99 %%)\n");
  // At the fold the paper falls from 245 to about 110, darker than the ink of 130 on the unshaded
  // parts. No single level can split both places, which is what the adaptive rule is measured
  // against.
  const ScanMaker maker(drawing, nullptr, {245, 3, 130, 8, 0.45});
  const int side = rl::adaptiveWindowSide(kDotsPerMeter);
  auto adaptive = rl::adaptiveInk(std::make_unique<ScanSource>(maker), side);
  report(("adaptive, window " + std::to_string(side)).c_str(), compare(*adaptive, drawing));
  // 128 lies just under the unshaded ink of 130 and above the paper of 110 at the fold, so it
  // divides paper from ink cleanly in neither.
  auto fixed = rl::thresholdInk(std::make_unique<ScanSource>(maker), {rl::WhiteRuleKind::Fixed, 128});
  report("fixed 128", compare(*fixed, drawing));
  double histogramSeconds = 0;
  const int n = automaticThreshold(maker, histogramSeconds);
  auto automatic = rl::thresholdInk(std::make_unique<ScanSource>(maker), {rl::WhiteRuleKind::Fixed, n});
  report(("automatic (Otsu " + std::to_string(n) + ")").c_str(), compare(*automatic, drawing));
}

void speckRemoval(const Drawing& drawing) {
  constexpr int kSpecks = 100000;
  const Specks specks(drawing, kSpecks);
  std::printf("(3) speck removal, S = 4, %d specks of 1-4 pixels (%zu pixels) on the gray scan of (1)\n",
              specks.count, specks.pixels.size());
  std::printf("    (targets: >= 99 %% of specks gone, >= 99.9 %% of the drawing's ink kept)\n");
  // The specks take the ink's level and noise, so they count in the histogram that sets the
  // threshold too.
  const ScanMaker maker(drawing, &specks.bits, {235, 4, 60, 20});
  double histogramSeconds = 0;
  const int n = automaticThreshold(maker, histogramSeconds);
  const rl::WhiteRule rule{rl::WhiteRuleKind::Fixed, n};
  // The run with 0 is the yardstick for the run with 4, and 4 is the size of the largest speck
  // made.
  for (const int maxPixels : {0, 4}) {
    // One flag for each speck, set when any of its pixels is still ink, so a speck counts as gone
    // only if it vanished whole.
    std::vector<bool> left(static_cast<std::size_t>(specks.count), false);
    // Carried from row to row by the callback below. It starts at 0 for each run, as the rows do.
    std::size_t next = 0;
    auto rows = rl::removeSpecks(rl::thresholdInk(std::make_unique<ScanSource>(maker), rule), maxPixels);
    // The truth is the drawing without specks, so a speck that stays also counts as false ink.
    // Only lostInk is used from the result.
    const Agreement a = compare(*rows, drawing, [&](int y, const InkWord* got) {
      for (; next < specks.pixels.size() && specks.pixels[next].y == y; ++next) {
        const auto& p = specks.pixels[next];
        if ((got[p.x / 64] >> (p.x % 64)) & 1) left[static_cast<std::size_t>(p.speck)] = true;
      }
    });
    const auto remaining = std::count(left.begin(), left.end(), true);
    // The ink kept is measured against the drawing's own ink and not the sheet. It includes what
    // noise lost at the threshold, so the removal's own cost is the difference between the two
    // lines.
    std::printf("  S = %d: specks gone %7.3f %%, drawing's ink kept %8.4f %%, %6.2f s\n", maxPixels,
                100.0 * double(specks.count - remaining) / specks.count,
                100.0 * (1 - double(a.lostInk) / double(drawing.count())), a.seconds);
  }
}

// Every row of a stage; with runs, each row's runs too. Returns the runs.
std::uint64_t drain(rl::InkRows& rows, bool withRuns) {
  std::vector<rl::PixelRun> runs;
  std::uint64_t count = 0;
  // Runs until next() gives null, where compare counts the rows itself.
  while (const InkWord* row = rows.next())
    if (withRuns) {
      rl::findInkRuns(row, rows.width(), runs);
      count += runs.size();
    }
  // 0 when the runs were not asked for, whatever ink the rows held.
  return count;
}

struct Timed {
  std::string name;
  // Has to work through the whole sheet, because mpixels divides the full pixel count by its time.
  std::function<void()> pass;
  double best = 1e9;  // seconds of processor time
  double mpixels() const { return kPixels / best / 1e6; }
};

// Five rounds, each pass once a round, so a change in the machine's load
// falls on all of them alike; the best of each counts.
void timeInRounds(std::vector<Timed>& passes) {
  for (int round = 0; round < 5; ++round)
    for (Timed& t : passes) {
      const double start = cpuSeconds();
      t.pass();
      // Other load can only add time, so the smallest figure is nearest to the work itself. The
      // starting 1e9 gives way in the first round.
      t.best = std::min(t.best, cpuSeconds() - start);
    }
}

void speed(const Drawing& drawing) {
  std::printf(
      "(4) speed, processor time on one core: the gray scan of (1) replayed from 512 rows in memory\n");
  const ScanMaker maker(drawing, nullptr, {235, 4, 60, 20});
  const rl::RasterInfo info = grayInfo();
  constexpr int kBankRows = 512;
  std::vector<std::uint8_t> bank(static_cast<std::size_t>(kBankRows) * kWidth);
  // Every 27th row, from 0 to 13797, so the bank has frame, text and bare paper in it and stays
  // inside the sheet.
  for (int k = 0; k < kBankRows; ++k)
    maker.make(k * (kHeight / kBankRows), bank.data() + std::size_t(k) * kWidth);
  // A new source for every pass, as the stages take ownership of theirs. The bank stays here and
  // is only referred to.
  auto replay = [&] { return std::make_unique<ReplaySource>(info, bank); };
  int n = 0;
  {
    auto source = replay();
    // n is found on the replayed rows, the same ones that the fixed passes then threshold.
    n = rl::otsuThreshold(rl::lightnessHistogram(*source));
  }
  const rl::WhiteRule fixed{rl::WhiteRuleKind::Fixed, n};
  const int side = rl::adaptiveWindowSide(kDotsPerMeter);

  // The drawing as a bilevel scan, black on white.
  rl::RasterInfo bilevel = info;
  // Size and resolution stay those of the gray scan. Index 1 is black, so a set bit is ink.
  bilevel.format = rl::RowFormat::Bilevel;
  bilevel.palette[0] = {255, 255, 255};
  bilevel.palette[1] = {0, 0, 0};
  // The same length that ReplaySource works out from this info, so both agree on where a row
  // starts.
  const std::size_t stride = static_cast<std::size_t>(rl::rowBytes(bilevel));
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(kBankRows) * stride, 0);
  // Packs the sheet rows that the gray bank holds, with the leftmost pixel in the top bit: x = 10
  // is bit 0x20 of byte 1.
  for (int k = 0; k < kBankRows; ++k)
    for (int x = 0; x < kWidth; ++x)
      if (drawing.at(x, k * (kHeight / kBankRows)))
        packed[std::size_t(k) * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));

  // Assigned and not added to by the passes, so after five rounds each still holds the count of
  // one sheet.
  std::uint64_t runs[4] = {};
  // The figures below pick passes by position: 1 exact, 2 fixed, 3 histogram, 4 adaptive, 5 and 6
  // exact and fixed with runs. Put new passes at the end or renumber those uses.
  std::vector<Timed> passes = {
      {"reading the rows alone (a copy)",
       [&] {
         // The copying measured here is also inside every other gray pass; it is not taken off
         // their figures.
         auto source = replay();
         std::vector<std::uint8_t> row(kWidth);
         for (int y = 0; y < kHeight; ++y) source->readRow(row.data());
       }},
      {"exact", [&] { drain(*rl::thresholdInk(replay(), {}), false); }},
      {"fixed " + std::to_string(n), [&] { drain(*rl::thresholdInk(replay(), fixed), false); }},
      {"histogram pass for Otsu",
       [&] {
         auto source = replay();
         rl::otsuThreshold(rl::lightnessHistogram(*source));
       }},
      {"adaptive, window " + std::to_string(side), [&] { drain(*rl::adaptiveInk(replay(), side), false); }},
      {"exact + runs", [&] { runs[0] = drain(*rl::thresholdInk(replay(), {}), true); }},
      {"fixed + runs", [&] { runs[1] = drain(*rl::thresholdInk(replay(), fixed), true); }},
      {"adaptive + runs", [&] { runs[2] = drain(*rl::adaptiveInk(replay(), side), true); }},
      {"fixed + specks of S = 4 + runs",
       [&] { runs[3] = drain(*rl::removeSpecks(rl::thresholdInk(replay(), fixed), 4), true); }},
      {"bilevel drawing: exact + runs",
       [&] { drain(*rl::thresholdInk(std::make_unique<ReplaySource>(bilevel, packed), {}), true); }},
  };
  timeInRounds(passes);
  for (const Timed& t : passes) std::printf("  %-36s %8.0f Mpixel/s\n", t.name.c_str(), t.mpixels());
  // How much longer than the base, in percent: 1.1 s against 1.0 s gives +10.
  auto share = [&](double seconds, double base) { return 100 * (seconds / base - 1); };
  // Never timed as one pass: it is the sum of the two best times, which may come from different
  // rounds.
  const double automatic = passes[3].best + passes[2].best;
  const double automaticWithRuns = passes[3].best + passes[6].best;
  std::printf("  automatic = histogram pass + fixed:  %8.0f Mpixel/s, + runs %.0f Mpixel/s\n",
              kPixels / automatic / 1e6, kPixels / automaticWithRuns / 1e6);
  std::printf("  time against exact (target at most +10 %%): fixed %+.1f %%, automatic %+.1f %%;\n",
              share(passes[2].best, passes[1].best), share(automatic, passes[1].best));
  std::printf("    with runs (exact %llu runs, fixed %llu): fixed %+.1f %%, automatic %+.1f %%\n",
              static_cast<unsigned long long>(runs[0]), static_cast<unsigned long long>(runs[1]),
              share(passes[6].best, passes[5].best), share(automaticWithRuns, passes[5].best));
  // The count after speck removal comes from the fixed rule, so it compares with the fixed runs of
  // the line before and not with the adaptive ones.
  std::printf("  adaptive %.0f Mpixel/s (target >= 150), %llu runs; after speck removal %llu runs\n",
              passes[4].mpixels(), static_cast<unsigned long long>(runs[2]),
              static_cast<unsigned long long>(runs[3]));
}

}  // namespace

int main(int argc, char** argv) {
  // Any other argument is ignored and all four parts run.
  const bool speedOnly = argc > 1 && std::string(argv[1]) == "speed";
  auto start = Clock::now();
  // Made once and only read from here on; all the parts measure against this one sheet.
  const Drawing drawing;
  std::printf("A0 at 300 dpi, %d x %d, drawing ink %.2f %% (drawn in %.1f s)\n", kWidth, kHeight,
              100.0 * double(drawing.count()) / kPixels, secondsSince(start));
  if (!speedOnly) {
    automaticOnGray(drawing);
    unevenLight(drawing);
    speckRemoval(drawing);
  }
  speed(drawing);
  return 0;
}
