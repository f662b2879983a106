// The white rules on small made-up images: lightness, the exact and fixed
// rules in every row format against a pixel-by-pixel reference, Otsu's
// threshold, the adaptive rule against a brute-force window sum, and the
// runs of an ink row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

#include "ink/ink_adaptive.h"
#include "ink/ink_rows.h"
#include "ink/ink_threshold.h"
#include "ink/white_rule.h"
#include "tests/ink/memory_rows.h"

namespace rl {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// Runs of a row given as text, pixel by pixel: the old walk's result.
std::vector<PixelRun> runsOfText(const std::string& row) {
  std::vector<PixelRun> runs;
  for (int x = 0; x < static_cast<int>(row.size()); ++x) {
    if (row[x] != '#') continue;
    if (!runs.empty() && runs.back().last == x - 1)
      runs.back().last = x;
    else
      runs.push_back({x, x});
  }
  return runs;
}

// The colour of pixel (x, y) of an in-memory image.
Rgb colourAt(const RasterInfo& info, const std::vector<std::uint8_t>& bytes, int x, int y) {
  const std::int64_t stride = rowBytes(info);
  const std::uint8_t* row = bytes.data() + y * stride;
  switch (info.format) {
    case RowFormat::Bilevel:
      return info.palette[(row[x / 8] >> (7 - x % 8)) & 1];
    case RowFormat::Indexed8:
      return info.palette[row[x]];
    case RowFormat::Rgb24:
      return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
  }
  return kWhite;
}

// The picture a rule gives, decided pixel by pixel from colours.
std::vector<std::string> expectedPicture(const RasterInfo& info, const std::vector<std::uint8_t>& bytes,
                                         const WhiteRule& rule) {
  std::vector<std::string> picture;
  for (int y = 0; y < info.height; ++y) {
    std::string row(static_cast<std::size_t>(info.width), '.');
    for (int x = 0; x < info.width; ++x) {
      const Rgb c = colourAt(info, bytes, x, y);
      const bool ink =
          rule.kind == WhiteRuleKind::Exact ? !isWhite(c) : lightness(c.r, c.g, c.b) < rule.threshold;
      if (ink) row[x] = '#';
    }
    picture.push_back(row);
  }
  return picture;
}

std::vector<std::string> inkOf(std::unique_ptr<RowSource> source, const WhiteRule& rule) {
  auto rows = thresholdInk(std::move(source), rule);
  return drawRows(*rows);
}

WhiteRule fixedAt(int n) { return {WhiteRuleKind::Fixed, n}; }

TEST(Lightness, WeightsAndRounding) {
  struct Case {
    Rgb colour;
    int l;
  };
  const Case cases[] = {
      {{0, 0, 0}, 0},      {{255, 255, 255}, 255}, {{255, 255, 254}, 255}, {{255, 0, 0}, 76},
      {{0, 255, 0}, 150},  {{0, 0, 255}, 29},      {{1, 0, 0}, 0},         {{2, 0, 0}, 1},
      {{128, 64, 32}, 79}, {{1, 105, 119}, 76},  // 75.500 rounds up
      {{0, 255, 51}, 155},                       // 155.499 rounds down
  };
  for (const Case& c : cases)
    EXPECT_EQ(lightness(c.colour.r, c.colour.g, c.colour.b), c.l)
        << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(lightness(v, v, v), v);
}

// Gray pixels at L = N - 1, N, N + 1: only the first is ink, in every format.
TEST(FixedRule, GrayAroundTheThreshold) {
  for (const int n : {1, 2, 100, 128, 254, 255}) {
    SCOPED_TRACE(n);
    const auto below = static_cast<std::uint8_t>(n - 1);
    const auto at = static_cast<std::uint8_t>(n);
    const auto above = static_cast<std::uint8_t>(std::min(n + 1, 255));
    const std::vector<std::string> expected = {"#.."};
    EXPECT_EQ(inkOf(grayRows(3, 1, {below, at, above}), fixedAt(n)), expected);
    EXPECT_EQ(inkOf(rgbRows(3, 1, {{below, below, below}, {at, at, at}, {above, above, above}}), fixedAt(n)),
              expected);
    const Rgb dark{below, below, below};
    const Rgb light{at, at, at};
    EXPECT_EQ(inkOf(bilevelRows(3, 1, {0, 1, 1}, dark, light), fixedAt(n)), expected);
    EXPECT_EQ(inkOf(bilevelRows(3, 1, {1, 0, 0}, light, dark), fixedAt(n)), expected);
  }
}

// A colour whose L is exactly N is white at N and ink at N + 1, in RGB rows
// and as a palette entry.
TEST(FixedRule, ColourWhoseLightnessIsTheThreshold) {
  const Rgb colours[] = {{255, 0, 0}, {0, 0, 255}, {1, 105, 119}, {0, 255, 51}, {10, 200, 30}};
  for (const Rgb c : colours) {
    const int l = lightness(c.r, c.g, c.b);
    SCOPED_TRACE(l);
    EXPECT_EQ(inkOf(rgbRows(1, 1, {c}), fixedAt(l)), std::vector<std::string>{"."});
    EXPECT_EQ(inkOf(rgbRows(1, 1, {c}), fixedAt(l + 1)), std::vector<std::string>{"#"});
    RasterInfo info;
    info.width = 2;
    info.height = 1;
    info.format = RowFormat::Indexed8;
    info.palette[7] = c;
    EXPECT_EQ(inkOf(std::make_unique<MemoryRows>(info, std::vector<std::uint8_t>{7, 0}), fixedAt(l)),
              std::vector<std::string>{".."});
    EXPECT_EQ(inkOf(std::make_unique<MemoryRows>(info, std::vector<std::uint8_t>{7, 0}), fixedAt(l + 1)),
              std::vector<std::string>{"#."});
  }
}

// 255, 255, 254 is ink for the exact rule though its L is 255, so even the
// fixed rule at 255 calls it white (255, 254, 255 has L 254: ink there too).
TEST(ExactRule, OnlyPureWhiteIsWhite) {
  const std::vector<Rgb> pixels = {{255, 255, 254}, {255, 255, 255}, {254, 255, 255}, {255, 254, 255}};
  EXPECT_EQ(inkOf(rgbRows(4, 1, pixels), {}), std::vector<std::string>{"#.##"});
  EXPECT_EQ(inkOf(rgbRows(4, 1, pixels), fixedAt(255)), std::vector<std::string>{"...#"});
  EXPECT_EQ(inkOf(bilevelRows(2, 1, {0, 1}, {255, 255, 254}, kWhite), {}), std::vector<std::string>{"#."});
  EXPECT_EQ(inkOf(grayRows(3, 1, {255, 254, 0}), {}), std::vector<std::string>{".##"});
}

// Random images in every format, palette order and width about a word
// boundary: the rules give what a pixel-by-pixel decision gives, the runs are
// those of a pixel-by-pixel walk, and no ink shows past the width.
TEST(GlobalRules, EveryFormatMatchesPixelByPixel) {
  std::mt19937 rng(7);
  const Rgb nearWhite{255, 254, 255};
  const std::pair<Rgb, Rgb> bilevelPalettes[] = {
      {kWhite, kBlack}, {kBlack, kWhite}, {kWhite, kWhite}, {kBlack, kBlack}, {nearWhite, kWhite}};
  const WhiteRule rules[] = {{},           fixedAt(1),   fixedAt(2),   fixedAt(127),
                             fixedAt(128), fixedAt(129), fixedAt(200), fixedAt(255)};
  for (const int width : {1, 63, 64, 65, 131}) {
    constexpr int kHeight = 4;
    std::vector<std::pair<RasterInfo, std::vector<std::uint8_t>>> images;
    for (const auto& [zero, one] : bilevelPalettes) {
      std::vector<std::uint8_t> bits(static_cast<std::size_t>(width * kHeight));
      for (auto& b : bits) b = rng() % 3 == 0;
      auto source = bilevelRows(width, kHeight, bits, zero, one);
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rowBytes(source->info()) * kHeight));
      for (int y = 0; y < kHeight; ++y) source->readRow(bytes.data() + y * rowBytes(source->info()));
      images.emplace_back(source->info(), bytes);
    }
    RasterInfo indexed;
    indexed.width = width;
    indexed.height = kHeight;
    indexed.format = RowFormat::Indexed8;
    for (int i = 0; i < 256; ++i)
      indexed.palette[i] = {static_cast<std::uint8_t>(rng()),
                            static_cast<std::uint8_t>(rng() % 2 ? 255 : rng()), static_cast<std::uint8_t>(i)};
    indexed.palette[0] = indexed.palette[200] = kWhite;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(width * kHeight));
    for (auto& v : indices) v = static_cast<std::uint8_t>(rng() % 2 ? 0 : rng());
    images.emplace_back(indexed, indices);
    // Gray ramps, where ink is the values below the threshold; the second
    // has no white at all.
    for (const Rgb top : {kWhite, Rgb{255, 255, 254}}) {
      RasterInfo gray = indexed;
      gray.palette = grayRamp();
      gray.palette[255] = top;
      std::vector<std::uint8_t> values(static_cast<std::size_t>(width * kHeight));
      for (auto& v : values) v = static_cast<std::uint8_t>(rng() % 3 ? rng() : 255 - rng() % 3);
      images.emplace_back(gray, values);
    }
    RasterInfo rgb = indexed;
    rgb.format = RowFormat::Rgb24;
    std::vector<std::uint8_t> channels(static_cast<std::size_t>(3 * width * kHeight));
    for (auto& c : channels) c = static_cast<std::uint8_t>(rng() % 4 ? 255 : rng());
    images.emplace_back(rgb, channels);

    for (const auto& [info, bytes] : images)
      for (const WhiteRule& rule : rules) {
        SCOPED_TRACE(::testing::Message() << "width " << width << ", format " << int(info.format) << ", rule "
                                          << int(rule.kind) << "/" << rule.threshold);
        const auto expected = expectedPicture(info, bytes, rule);
        auto rows = thresholdInk(std::make_unique<MemoryRows>(info, bytes), rule);
        std::vector<PixelRun> runs;
        for (int y = 0; y < kHeight; ++y) {
          const InkWord* row = rows->next();
          ASSERT_NE(row, nullptr);
          findInkRuns(row, width, runs);
          EXPECT_EQ(runs, runsOfText(expected[y])) << "row " << y;
          if (width % 64) {
            EXPECT_EQ(row[width / 64] >> (width % 64), 0u) << "ink past the width";
          }
        }
        EXPECT_EQ(rows->next(), nullptr);
      }
  }
}

TEST(GlobalRules, ReadsEachRowOnceAndPassesErrorsOn) {
  auto source = grayRows(2, 3, {0, 255, 255, 0, 7, 7});
  MemoryRows* seen = source.get();
  auto rows = thresholdInk(std::move(source), {});
  EXPECT_EQ(seen->rowsRead(), 0);
  EXPECT_EQ(drawRows(*rows), (std::vector<std::string>{"#.", ".#", "##"}));
  EXPECT_EQ(seen->rowsRead(), 3);
  EXPECT_EQ(rows->next(), nullptr);

  RasterInfo info = seen->info();
  auto truncated = thresholdInk(std::make_unique<MemoryRows>(info, std::vector<std::uint8_t>(6), 1), {});
  EXPECT_NE(truncated->next(), nullptr);
  try {
    truncated->next();
    FAIL() << "no error";
  } catch (const ImageError& e) {
    EXPECT_EQ(e.fault(), ImageFault::Truncated);
    EXPECT_EQ(e.row(), 1);
  }
}

TEST(GlobalRules, RefusesOtherRules) {
  const WhiteRule bad[] = {
      {WhiteRuleKind::Automatic, 128}, {WhiteRuleKind::Adaptive, 128}, fixedAt(0), fixedAt(256), fixedAt(-3)};
  for (const WhiteRule& rule : bad)
    EXPECT_THROW(thresholdInk(grayRows(1, 1, {0}), rule), std::invalid_argument) << int(rule.kind);
  EXPECT_THROW(thresholdInk(nullptr, {}), std::invalid_argument);
}

TEST(InkRuns, RowsOfText) {
  const std::string rows[] = {
      "",
      "#",
      ".",
      std::string(64, '#'),
      std::string(65, '#'),
      std::string(63, '.') + "##" + std::string(62, '.') + "#",
      "#" + std::string(62, '.') + "#" + "#" + std::string(63, '.') + "#",
      std::string(10, '.') + std::string(150, '#') + "." + "#",
      "#.#.#.##..###",
  };
  std::vector<PixelRun> runs;
  for (const std::string& text : rows) {
    PictureRows picture({text});
    const InkWord* row = text.empty() ? nullptr : picture.next();
    findInkRuns(row, static_cast<std::int32_t>(text.size()), runs);
    EXPECT_EQ(runs, runsOfText(text)) << text;
  }
  // Old runs are replaced, not appended to.
  PictureRows blank({"...."});
  findInkRuns(blank.next(), 4, runs);
  EXPECT_TRUE(runs.empty());
}

TEST(InkRuns, RandomRows) {
  std::mt19937 rng(11);
  std::vector<PixelRun> runs;
  for (int i = 0; i < 400; ++i) {
    const int width = 1 + static_cast<int>(rng() % 300);
    const unsigned density = 1 + rng() % 8;
    std::string text(static_cast<std::size_t>(width), '.');
    // Runs of random lengths, so long ones cross word boundaries.
    for (int x = 0; x < width;) {
      const int length = 1 + static_cast<int>(rng() % 90);
      const char c = rng() % 8 < density ? '#' : '.';
      for (int k = 0; k < length && x < width; ++k) text[x++] = c;
    }
    PictureRows picture({text});
    findInkRuns(picture.next(), width, runs);
    ASSERT_EQ(runs, runsOfText(text)) << text;
  }
}

// Histogram of every pixel, counted the slow way from colours.
TEST(LightnessHistogram, CountsEveryPixelOfEachFormat) {
  std::mt19937 rng(3);
  for (const int width : {1, 9, 64, 70}) {
    constexpr int kHeight = 5;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(width * kHeight));
    for (auto& b : bits) b = rng() % 2;
    std::vector<std::uint8_t> gray(bits.size());
    for (auto& v : gray) v = static_cast<std::uint8_t>(rng());
    std::vector<Rgb> colours(bits.size());
    for (auto& c : colours)
      c = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
           static_cast<std::uint8_t>(rng())};
    std::vector<std::unique_ptr<MemoryRows>> sources;
    sources.push_back(bilevelRows(width, kHeight, bits, {10, 20, 30}, {200, 100, 50}));
    sources.push_back(grayRows(width, kHeight, gray));
    sources.push_back(rgbRows(width, kHeight, colours));
    for (auto& source : sources) {
      SCOPED_TRACE(::testing::Message() << "width " << width << ", format " << int(source->info().format));
      // The same pixels from a second source over the same bytes.
      const RasterInfo info = source->info();
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rowBytes(info) * kHeight));
      for (int y = 0; y < kHeight; ++y) source->readRow(bytes.data() + y * rowBytes(info));
      std::array<std::uint64_t, 256> expected{};
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < width; ++x) {
          const Rgb c = colourAt(info, bytes, x, y);
          ++expected[lightness(c.r, c.g, c.b)];
        }
      MemoryRows fresh(info, bytes);
      EXPECT_EQ(lightnessHistogram(fresh), expected);
      EXPECT_EQ(fresh.rowsRead(), kHeight);
    }
  }
}

std::array<std::uint64_t, 256> histogramOf(std::initializer_list<std::pair<int, std::uint64_t>> bins) {
  std::array<std::uint64_t, 256> h{};
  for (const auto& [value, count] : bins) h[value] = count;
  return h;
}

TEST(Otsu, DegenerateHistograms) {
  struct Case {
    const char* what;
    std::array<std::uint64_t, 256> histogram;
    int threshold;
  };
  const Case cases[] = {
      {"empty", {}, 128},
      {"one value, dark", histogramOf({{0, 50}}), 128},
      {"one value, light", histogramOf({{240, 50}}), 128},
      {"one value, white", histogramOf({{255, 1}}), 128},
      // Every N in 61..235 splits alike: the middle of that stretch.
      {"two values", histogramOf({{60, 10}, {235, 90}}), 148},
      {"two values, adjacent at the top", histogramOf({{254, 1}, {255, 1}}), 255},
      {"two values, adjacent at the bottom", histogramOf({{0, 5}, {1, 5}}), 1},
      {"counts near the limit", histogramOf({{10, ~std::uint64_t{0}}, {20, ~std::uint64_t{0}}}), 15},
  };
  for (const Case& c : cases) EXPECT_EQ(otsuThreshold(c.histogram), c.threshold) << c.what;
}

// Between-class variance of a split at N, the textbook way in double.
double betweenClass(const std::array<std::uint64_t, 256>& h, int n) {
  double n0 = 0, n1 = 0, s0 = 0, s1 = 0;
  for (int i = 0; i < 256; ++i) {
    (i < n ? n0 : n1) += double(h[i]);
    (i < n ? s0 : s1) += double(h[i]) * i;
  }
  if (n0 == 0 || n1 == 0) return 0;
  const double d = s0 / n0 - s1 / n1;
  return n0 * n1 * d * d;
}

TEST(Otsu, BimodalHistograms) {
  // Two bumps, ink about 60 and paper about 235, with a gap: N lies in the gap.
  std::array<std::uint64_t, 256> gap{};
  for (int i = -20; i <= 20; ++i) gap[60 + i] += 1000 - 40 * std::abs(i);
  for (int i = -6; i <= 6; ++i) gap[235 + i] += 20000 - 3000 * std::abs(i);
  const int n = otsuThreshold(gap);
  EXPECT_GT(n, 80);
  EXPECT_LE(n, 229);

  // Overlapping bumps and random histograms: the chosen N has the largest
  // between-class variance.
  std::mt19937 rng(5);
  for (int k = 0; k < 200; ++k) {
    std::array<std::uint64_t, 256> h{};
    const int a = static_cast<int>(rng() % 200);
    const int b = a + 10 + static_cast<int>(rng() % (246 - a));
    for (int i = 0; i < 5000; ++i) {
      std::normal_distribution<double> bump(i % 3 ? a : b, 1 + rng() % 30);
      ++h[static_cast<std::size_t>(std::clamp(static_cast<int>(std::lround(bump(rng))), 0, 255))];
    }
    const int chosen = otsuThreshold(h);
    ASSERT_GE(chosen, 1);
    ASSERT_LE(chosen, 255);
    double best = 0;
    for (int t = 1; t <= 255; ++t) best = std::max(best, betweenClass(h, t));
    EXPECT_NEAR(betweenClass(h, chosen), best, best * 1e-12) << "bumps at " << a << " and " << b;
  }
}

TEST(AdaptiveWindow, AboutAnEighthOfAnInchOdd) {
  struct Case {
    std::int32_t dotsPerMeter;
    int side;
  };
  const Case cases[] = {
      {11811, 37},                      // 300 dpi: 37.5
      {23622, 75},                      // 600 dpi: 74.99
      {47244, 149},                     // 1200 dpi: 149.99
      {3937, 13},                       // 100 dpi: 12.5
      {2835, 9},                        // 72 dpi: 9.0
      {1, 3},       {500, 3}, {0, 37},  // none: taken as 300 dpi
      {-5, 37},
  };
  for (const Case& c : cases) EXPECT_EQ(adaptiveWindowSide(c.dotsPerMeter), c.side) << c.dotsPerMeter;
  for (std::int32_t d = 1; d < 400000; d += 97) {
    const int side = adaptiveWindowSide(d);
    ASSERT_EQ(side % 2, 1) << d;
    ASSERT_GE(side, 3) << d;
    if (side > 3) {
      ASSERT_LE(std::abs(side - d * 127.0 / 40000), 1.0) << d;
    }
  }
  const int largest = adaptiveWindowSide(std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(largest % 2, 1);
  EXPECT_NO_THROW(adaptiveInk(grayRows(1, 1, {0}), largest));
}

// The rule by its definition: each window summed afresh.
std::vector<std::string> adaptiveReference(const RasterInfo& info, const std::vector<std::uint8_t>& bytes,
                                           int side) {
  const int h = side / 2;
  std::vector<std::string> picture;
  for (int y = 0; y < info.height; ++y) {
    std::string row(static_cast<std::size_t>(info.width), '.');
    for (int x = 0; x < info.width; ++x) {
      std::uint64_t sum = 0, n = 0;
      for (int v = std::max(0, y - h); v <= std::min(info.height - 1, y + h); ++v)
        for (int u = std::max(0, x - h); u <= std::min(info.width - 1, x + h); ++u) {
          const Rgb c = colourAt(info, bytes, u, v);
          sum += lightness(c.r, c.g, c.b);
          ++n;
        }
      const Rgb c = colourAt(info, bytes, x, y);
      if (100 * lightness(c.r, c.g, c.b) * n < (100 - kAdaptivePercent) * sum) row[x] = '#';
    }
    picture.push_back(row);
  }
  return picture;
}

std::vector<std::string> adaptiveOf(const RasterInfo& info, const std::vector<std::uint8_t>& bytes,
                                    int side) {
  auto rows = adaptiveInk(std::make_unique<MemoryRows>(info, bytes), side);
  EXPECT_EQ(rows->width(), info.width);
  EXPECT_EQ(rows->height(), info.height);
  return drawRows(*rows);
}

RasterInfo grayInfo(int width, int height) {
  RasterInfo info;
  info.width = width;
  info.height = height;
  info.format = RowFormat::Indexed8;
  info.palette = grayRamp();
  return info;
}

TEST(AdaptiveRule, MatchesBruteForceOnRandomImages) {
  std::mt19937 rng(13);
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {5, 5}, {37, 20}, {70, 45}, {131, 7}, {64, 3}};
  for (const auto& [width, height] : sizes)
    for (const RowFormat format : {RowFormat::Bilevel, RowFormat::Indexed8, RowFormat::Rgb24})
      for (const int side : {1, 3, 5, 9, 37, 101}) {
        SCOPED_TRACE(::testing::Message()
                     << width << " x " << height << ", format " << int(format) << ", side " << side);
        const auto [info, bytes] = randomLitSheet(width, height, format, 255, 0, rng);
        EXPECT_EQ(adaptiveOf(info, bytes, side), adaptiveReference(info, bytes, side));
      }
  // Levels 17, 20 and 23: a 17 whose window averages exactly 20 lies on the
  // rule's boundary (100 · 17 = 85 · 20), which such images hit often.
  for (const int side : {3, 5, 9, 15})
    for (const auto& [width, height] : {std::pair{20, 15}, std::pair{70, 9}}) {
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width * height));
      for (auto& v : bytes) v = static_cast<std::uint8_t>(std::array{17, 20, 20, 23}[rng() % 4]);
      EXPECT_EQ(adaptiveOf(grayInfo(width, height), bytes, side),
                adaptiveReference(grayInfo(width, height), bytes, side))
          << width << " x " << height << ", side " << side;
    }
}

// A soft shadow: paper falls from 240 to 99 across the sheet, ink is half
// the paper's lightness. The adaptive rule finds exactly the drawing, where
// no single threshold can (the shadowed paper is darker than lit ink).
TEST(AdaptiveRule, SoftShadowKeepsExactlyTheDrawing) {
  const std::vector<std::string> drawing = {
      "................................................", "......#.............#.............#.............",
      "......#.............#.............#.............", "......#.............#.............#.............",
      "......#.............#.............#.............", "......#.............#.............#.............",
      "......#.............#.............#.............", "..############################################..",
      "......#.............#.............#.............", "......#.............#.............#.............",
      "......#.............#.............#.............", "......#.............#.............#.....###.....",
      "......#.............#.............#.....###.....", "......#.............#.............#.....###.....",
      "................................................",
  };
  const int width = static_cast<int>(drawing[0].size());
  const int height = static_cast<int>(drawing.size());
  std::vector<std::uint8_t> bytes;
  for (const std::string& row : drawing)
    for (int x = 0; x < width; ++x) {
      const int paper = 240 - 3 * x;
      bytes.push_back(static_cast<std::uint8_t>(row[x] == '#' ? paper / 2 : paper));
    }
  const RasterInfo info = grayInfo(width, height);
  EXPECT_EQ(adaptiveOf(info, bytes, 9), drawing);
  // No global threshold does it: lit ink (120) is lighter than shadowed paper (99).
  MemoryRows all(info, bytes);
  auto fixed = thresholdInk(std::make_unique<MemoryRows>(info, bytes),
                            fixedAt(otsuThreshold(lightnessHistogram(all))));
  EXPECT_NE(drawRows(*fixed), drawing);
}

// A hard step in lighting: the dark side's paper within reach of the lit
// side's window is ink (here the two columns next to the step, side 5; at
// the second, 100 · 100 · 25 < 85 · 5 · (200 + 4 · 100)), the rest as drawn.
TEST(AdaptiveRule, HardStepInLighting) {
  const std::vector<std::string> drawing = {
      "......................",  //
      "...#............#.....",  //
      "...#............#.....",  //
      ".#######......######..",  //
      "...#............#.....",  //
      "...#............#.....",  //
      "......................",
  };
  const int width = static_cast<int>(drawing[0].size());
  std::vector<std::uint8_t> bytes;
  for (const std::string& row : drawing)
    for (int x = 0; x < width; ++x) {
      const int paper = x < 10 ? 200 : 100;
      bytes.push_back(static_cast<std::uint8_t>(row[x] == '#' ? paper / 2 : paper));
    }
  const RasterInfo info = grayInfo(width, static_cast<int>(drawing.size()));
  const std::vector<std::string> expected = {
      "..........##..........",  //
      "...#......##....#.....",  //
      "...#......##....#.....",  //
      ".#######..##..######..",  //
      "...#......##....#.....",  //
      "...#......##....#.....",  //
      "..........##..........",
  };
  EXPECT_EQ(adaptiveOf(info, bytes, 5), expected);
}

// A line along the image's edges keeps its ink: the window there counts
// only pixels inside (counting all side² would halve the mean and lose it).
TEST(AdaptiveRule, LinesOnTheBorders) {
  const std::vector<std::string> drawing = {
      "#...........",  //
      "#...........",  //
      "#...........",  //
      "#...........",  //
      "#...........",  //
      "#..........#",  //
      "#..........#",  //
      "############",
  };
  const int width = static_cast<int>(drawing[0].size());
  std::vector<std::uint8_t> bytes;
  for (const std::string& row : drawing)
    for (const char c : row) bytes.push_back(c == '#' ? 100 : 200);
  EXPECT_EQ(adaptiveOf(grayInfo(width, static_cast<int>(drawing.size())), bytes, 5), drawing);
  // Uniform paper is white to the corners, whatever the window.
  for (const int side : {1, 3, 7, 41})
    EXPECT_EQ(adaptiveOf(grayInfo(4, 3), std::vector<std::uint8_t>(12, 230), side),
              std::vector<std::string>(3, "...."));
}

// At equality the pixel is white: 1 × 3, side 3, the middle's window is the
// row, 100 · 17 · 3 = 85 · (21 + 17 + 22); one level darker is ink. A
// uniform area is white whatever its lightness, even black.
TEST(AdaptiveRule, WhiteAtEquality) {
  EXPECT_EQ(adaptiveOf(grayInfo(3, 1), {21, 17, 22}, 3), std::vector<std::string>{"..."});
  EXPECT_EQ(adaptiveOf(grayInfo(3, 1), {21, 16, 22}, 3), std::vector<std::string>{".#."});
  EXPECT_EQ(adaptiveOf(grayInfo(5, 2), std::vector<std::uint8_t>(10, 0), 3),
            std::vector<std::string>(2, "....."));
}

TEST(AdaptiveRule, RefusesEvenOrEmptyWindows) {
  for (const int side : {0, 2, 38, -1, -3, 1 << 24})
    EXPECT_THROW(adaptiveInk(grayRows(1, 1, {0}), side), std::invalid_argument) << side;
  EXPECT_THROW(adaptiveInk(nullptr, 3), std::invalid_argument);
}

TEST(AdaptiveRule, ReadsEachRowOnceAndPassesErrorsOn) {
  const RasterInfo info = grayInfo(3, 6);
  auto source = std::make_unique<MemoryRows>(info, std::vector<std::uint8_t>(18, 200));
  MemoryRows* seen = source.get();
  auto rows = adaptiveInk(std::move(source), 5);
  ASSERT_NE(rows->next(), nullptr);
  EXPECT_EQ(seen->rowsRead(), 3);  // rows 0..2 for the window of row 0
  EXPECT_EQ(drawRows(*rows).size(), 5u);
  EXPECT_EQ(seen->rowsRead(), 6);

  auto truncated = adaptiveInk(std::make_unique<MemoryRows>(info, std::vector<std::uint8_t>(18, 200), 4), 5);
  EXPECT_NE(truncated->next(), nullptr);
  EXPECT_NE(truncated->next(), nullptr);
  EXPECT_THROW(truncated->next(), ImageError);
}

}  // namespace
}  // namespace rl
