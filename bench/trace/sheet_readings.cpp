#include "bench/trace/sheet_readings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>

#include "bench/trace/curve_samples.h"
#include "ink/ink_local.h"
#include "ink/ink_rows.h"
#include "ink/ink_threshold.h"
#include "ink/speck_filter.h"
#include "ink/white_rule.h"

namespace rl::bench {

namespace {

using testing::BitSheet;

constexpr int kSub = 4;  // coverage from kSub × kSub points a pixel
constexpr double kBlurSigma = 0.7;
// Mean gray level and standard deviation of bare paper and of full ink; partly covered pixels lie
// between them.
constexpr double kPaper = 235, kPaperSd = 4, kInk = 60, kInkSd = 20;
constexpr int kSpecks = 2000;

// Share of the points c + (i + 0.5) / kSub - 0.5 (and so for r) that are ink:
// the drawing at kSub times the scale, each pixel's points a square of them.
std::vector<float> coverage(const TestSheet& sheet) {
  std::vector<testing::Primitive> fine;
  // Centres each pixel on its points: pixel 0 maps to 1.5, the middle of fine columns 0 to 3.
  const double shift = (kSub - 1) / 2.0;
  for (const DrawnPrimitive& d : sheet.drawn)
    fine.push_back({movedShape(d.primitive.shape, kSub, {shift, shift}), d.primitive.width * kSub});
  const BitSheet big = testing::renderSheet(sheet.width * kSub, sheet.height * kSub, fine);
  std::vector<float> cover(static_cast<std::size_t>(sheet.width) * sheet.height, 0);
  for (int y = 0; y < big.height(); ++y) {
    const InkWord* row = big.row(y);
    for (std::int64_t w = 0; w < big.wordsPerRow(); ++w)
      for (InkWord bits = row[w]; bits; bits &= bits - 1) {
        // Bit 0 of a word is its leftmost pixel: bit 5 of word 1 is fine column 69, which falls in
        // pixel 17.
        const int x = static_cast<int>(w * 64 + std::countr_zero(bits));
        // Each of the 16 points adds 1/16, so a fully inked pixel sums to exactly 1.
        cover[static_cast<std::size_t>(y / kSub) * sheet.width + x / kSub] += 1.0f / (kSub * kSub);
      }
  }
  return cover;
}

// A Gaussian blur in two passes, rows into pass and then columns back into image. The kernel is
// normalised so that even areas keep their level, and pixels beyond the border repeat the edge.
void blur(std::vector<float>& image, int width, int height) {
  constexpr int kReach = 3;
  float kernel[2 * kReach + 1];
  float sum = 0;
  for (int i = -kReach; i <= kReach; ++i)
    sum += kernel[i + kReach] = std::exp(-i * i / (2 * kBlurSigma * kBlurSigma));
  for (float& k : kernel) k /= sum;
  std::vector<float> pass(image.size());
  const auto at = [](const std::vector<float>& v, int width, int x, int y) {
    return v[static_cast<std::size_t>(y) * width + x];
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float v = 0;
      for (int i = -kReach; i <= kReach; ++i)
        v += kernel[i + kReach] * at(image, width, std::clamp(x + i, 0, width - 1), y);
      pass[static_cast<std::size_t>(y) * width + x] = v;
    }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float v = 0;
      for (int i = -kReach; i <= kReach; ++i)
        v += kernel[i + kReach] * at(pass, width, x, std::clamp(y + i, 0, height - 1));
      image[static_cast<std::size_t>(y) * width + x] = v;
    }
}

// Specks of 1 to 4 px, 8-connected, on bare paper; full ink, as dust lies on
// the page rather than in the optics.
void addSpecks(std::vector<float>& cover, const BitSheet& clean, std::mt19937& rng) {
  BitSheet specks(clean.width(), clean.height());
  // Keeps three pixels of paper between a speck and the drawing, and two between specks, so that a
  // speck neither touches a line nor grows by joining another.
  const auto paper = [&](int x, int y) {
    for (int v = y - 3; v <= y + 3; ++v)
      for (int u = x - 3; u <= x + 3; ++u)
        if (clean.get(u, v) || (std::abs(u - x) <= 2 && std::abs(v - y) <= 2 && specks.get(u, v)))
          return false;
    return x >= 0 && y >= 0 && x < clean.width() && y < clean.height();
  };
  // Counts only specks that were placed; a rejected one is drawn anew, so the sheet needs bare
  // paper enough for all kSpecks.
  for (int made = 0; made < kSpecks;) {
    std::vector<std::pair<int, int>> shape = {
        {static_cast<int>(rng() % clean.width()), static_cast<int>(rng() % clean.height())}};
    const std::size_t size = 1 + rng() % 4;
    while (shape.size() < size) {
      // Steps to one of the nine positions around a pixel already in the shape, which keeps it
      // 8-connected; a pixel it already has is drawn again.
      const auto [x, y] = shape[rng() % shape.size()];
      const std::pair<int, int> next{x + static_cast<int>(rng() % 3) - 1,
                                     y + static_cast<int>(rng() % 3) - 1};
      if (std::find(shape.begin(), shape.end(), next) == shape.end()) shape.push_back(next);
    }
    // The whole shape is tested before any of it is set, or its own pixels would block each other.
    if (!std::all_of(shape.begin(), shape.end(), [&](auto p) { return paper(p.first, p.second); })) continue;
    for (const auto& [x, y] : shape) {
      specks.set(x, y);
      cover[static_cast<std::size_t>(y) * clean.width() + x] = 1;
    }
    ++made;
  }
}

std::int32_t dotsPerMetre(int dpi) { return static_cast<std::int32_t>(std::lround(dpi / 0.0254)); }

class GraySource final : public RowSource {
 public:
  GraySource(const std::vector<std::uint8_t>& pixels, int width, int height, int dpi) : pixels_(pixels) {
    info_.width = width;
    info_.height = height;
    info_.format = RowFormat::Indexed8;
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      info_.palette[i] = {v, v, v};
    }
    info_.dotsPerMeterX = info_.dotsPerMeterY = dotsPerMetre(dpi);
  }
  void readRow(std::uint8_t* row) override {
    std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(next_++) * info_.width, info_.width, row);
  }

 private:
  const std::vector<std::uint8_t>& pixels_;
  int next_ = 0;
};

BitSheet drain(InkRows& rows) {
  BitSheet sheet(rows.width(), rows.height());
  // next ends the loop by returning null.
  for (int y = 0; const InkWord* row = rows.next(); ++y)
    for (std::int64_t w = 0; w < sheet.wordsPerRow(); ++w)
      for (InkWord bits = row[w]; bits; bits &= bits - 1)
        sheet.set(static_cast<int>(w * 64 + std::countr_zero(bits)), y);
  return sheet;
}

}  // namespace

const char* readingName(Reading reading) {
  switch (reading) {
    case Reading::Clean:
      return "clean";
    case Reading::Scan:
      return "scan";
    case Reading::Specks:
      return "specks";
    case Reading::ScanLocal:
      return "scan local";
    case Reading::SpecksLocal:
      return "specks local";
  }
  return "";
}

SheetInk readSheet(const TestSheet& sheet, const BitSheet& clean, Reading reading, std::uint32_t seed) {
  if (reading == Reading::Clean) return {clean, 0};
  std::mt19937 rng(seed);
  std::vector<float> cover = coverage(sheet);
  blur(cover, sheet.width, sheet.height);
  const bool specks = reading == Reading::Specks || reading == Reading::SpecksLocal;
  if (specks) addSpecks(cover, clean, rng);
  std::normal_distribution<float> noise;
  std::vector<std::uint8_t> gray(cover.size());
  for (std::size_t i = 0; i < cover.size(); ++i) {
    const float c = cover[i];
    const float v = kPaper + (kInk - kPaper) * c + (kPaperSd + (kInkSd - kPaperSd) * c) * noise(rng);
    gray[i] = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
  }
  auto source = std::make_unique<GraySource>(gray, sheet.width, sheet.height, sheet.dpi);
  std::unique_ptr<InkRows> rows;
  int threshold = 0;
  if (reading == Reading::Scan || reading == Reading::Specks) {
    GraySource counted(gray, sheet.width, sheet.height, sheet.dpi);
    threshold = otsuThreshold(lightnessHistogram(counted));
    rows = thresholdInk(std::move(source), {WhiteRuleKind::Fixed, threshold});
  } else {
    rows = localInk(std::move(source), localWindowSide(dotsPerMetre(sheet.dpi)));
  }
  if (specks) rows = removeSpecks(std::move(rows), 4);
  return {drain(*rows), threshold};
}

}  // namespace rl::bench
