// The local white rule against its definition computed the slow way (every
// window scanned afresh) on small images of every format, and what the
// definition is for: shadow bands at each edge and lighting gradients taken
// for paper, dense hatching kept, blurred edges cut halfway. Also the
// adaptive rule's share at the boundary of its inequality.
#include "ink/ink_local.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>

#include "ink/ink_adaptive.h"
#include "ink/ink_rows.h"
#include "ink/white_rule.h"
#include "tests/ink/memory_rows.h"

namespace rl {
namespace {

RasterInfo grayInfo(int width, int height) {
  RasterInfo info;
  info.width = width;
  info.height = height;
  info.format = RowFormat::Indexed8;
  info.palette = grayRamp();
  return info;
}

// Lightness of every pixel, row after row.
std::vector<int> lightnessOf(const RasterInfo& info, const std::vector<std::uint8_t>& bytes) {
  std::vector<int> l;
  const std::int64_t stride = rowBytes(info);
  for (int y = 0; y < info.height; ++y) {
    const std::uint8_t* row = bytes.data() + y * stride;
    for (int x = 0; x < info.width; ++x) {
      Rgb c;
      if (info.format == RowFormat::Bilevel)
        c = info.palette[(row[x / 8] >> (7 - x % 8)) & 1];
      else if (info.format == RowFormat::Indexed8)
        c = info.palette[row[x]];
      else
        c = {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
      l.push_back(lightness(c.r, c.g, c.b));
    }
  }
  return l;
}

// The extreme of each clipped square window of an image of ints.
template <typename Pick>
std::vector<int> windowed(const std::vector<int>& v, int width, int height, int side, Pick pick) {
  const int h = side / 2;
  std::vector<int> out(v.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int best = v[y * width + x];
      for (int b = std::max(0, y - h); b <= std::min(height - 1, y + h); ++b)
        for (int a = std::max(0, x - h); a <= std::min(width - 1, x + h); ++a)
          best = pick(best, v[b * width + a]);
      out[y * width + x] = best;
    }
  return out;
}

// The lower median of a list: the smallest value at least half reach.
int lowerMedianOf(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) / 2];
}

// The smallest value that at least two thirds of a list do not exceed.
int twoThirdsOf(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  return values[(2 * values.size() + 2) / 3 - 1];
}

// The darkest mean of three pixels in a line through each pixel (across,
// down, along either diagonal; a neighbour off the image is taken at the
// nearest row and column inside it), rounded down.
std::vector<int> lineLightnessOf(const std::vector<int>& l, int width, int height) {
  const auto at = [&](int x, int y) {
    return l[std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1)];
  };
  std::vector<int> out(l.size());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int darkest = 3 * 255;
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{1, -1}})
        darkest = std::min(darkest, at(x + dx, y + dy) + at(x, y) + at(x - dx, y - dy));
      out[y * width + x] = darkest / 3;
    }
  return out;
}

// The rule by its definition, every statistic recounted from the first row.
std::vector<std::string> localReference(const RasterInfo& info, const std::vector<std::uint8_t>& bytes,
                                        int side) {
  const int w = info.width;
  const int h = info.height;
  const std::vector<int> l = lightnessOf(info, bytes);
  const auto max = [](int a, int b) { return std::max(a, b); };
  const auto min = [](int a, int b) { return std::min(a, b); };
  const int small = side == 1 ? 1 : 2 * std::max(1, side / 8) + 1;
  const std::vector<int> closing = windowed(windowed(l, w, h, side, max), w, h, side, min);
  const std::vector<int> line = lineLightnessOf(l, w, h);
  const std::vector<int> darkestLine = windowed(line, w, h, small, min);
  const std::vector<int> lightest = windowed(l, w, h, small, max);
  // e(u) and s(u), over rows 0 .. u.
  std::vector<int> excess(static_cast<std::size_t>(h));
  std::vector<int> spread(static_cast<std::size_t>(h));
  for (int u = 0; u < h; ++u) {
    std::vector<int> d;
    for (int i = 0; i < (u + 1) * w; ++i) d.push_back(closing[i] - l[i]);
    excess[u] = lowerMedianOf(d);
    for (int& v : d) v = std::abs(v - excess[u]);
    spread[u] = lowerMedianOf(d);
  }
  // Ten thousand times σ(u), exactly.
  const auto sigma = [&](int u) { return 14826LL * spread[u]; };
  // The depth samples of each row, with that row's own paper and noise.
  std::vector<std::vector<int>> depths(static_cast<std::size_t>(h));
  for (int u = 0; u < h; ++u)
    for (int x = 0; x < w; ++x) {
      const int i = u * w + x;
      const int paper = closing[i] - excess[u];
      if (paper > 0 && 10000LL * (paper - lightest[i]) > 6 * sigma(u))
        depths[u].push_back(std::min(256, 256 * (paper - l[i]) / paper));
    }
  std::vector<std::string> picture;
  for (int y = 0; y < h; ++y) {
    const int u = std::min(y + side / 2, h - 1);
    std::vector<int> seen;
    for (int v = 0; v <= u; ++v) seen.insert(seen.end(), depths[v].begin(), depths[v].end());
    std::string row(static_cast<std::size_t>(w), '.');
    for (int x = 0; x < w; ++x) {
      const int i = y * w + x;
      const int paper = closing[i] - excess[u];
      const long long below = paper - l[i];
      const long long lineBelow = paper - line[i];
      const long long darkestBelow = paper - darkestLine[i];
      // below ≥ 0.45 · q / 256 · paper, or below > 0.95 · darkestBelow − σ / 2, times 256 · 100 and 20000.
      const bool edge = below * 10000 > 4 * sigma(u) && 14 * below > paper &&
                        ((!seen.empty() && 25600 * below >= 45LL * twoThirdsOf(seen) * paper) ||
                         20000 * below > 19000 * darkestBelow - sigma(u));
      // lineBelow > 2.5 σ and > 0.8 · darkestBelow − σ / 2, times 20000; below > lineBelow / 2.
      const bool thin = 20000 * lineBelow > 5 * sigma(u) && 14 * lineBelow > paper &&
                        20000 * lineBelow > 16000 * darkestBelow - sigma(u) && 2 * below > lineBelow;
      if (paper > 0 && (edge || thin)) row[x] = '#';
    }
    picture.push_back(row);
  }
  return picture;
}

std::vector<std::string> localOf(const RasterInfo& info, const std::vector<std::uint8_t>& bytes, int side) {
  auto source = std::make_unique<MemoryRows>(info, bytes);
  const MemoryRows* seen = source.get();
  auto rows = localInk(std::move(source), side);
  EXPECT_EQ(rows->width(), info.width);
  EXPECT_EQ(rows->height(), info.height);
  auto picture = drawRows(*rows);
  EXPECT_EQ(seen->rowsRead(), info.height);
  EXPECT_EQ(rows->next(), nullptr);
  return picture;
}

// A drawing as gray levels: '#' ink at `ink`, anything else paper at `paper`,
// each shaded by light(x, y) in per cent.
template <typename Light>
std::vector<std::uint8_t> shade(const std::vector<std::string>& drawing, int paper, int ink, Light light) {
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < static_cast<int>(drawing.size()); ++y)
    for (int x = 0; x < static_cast<int>(drawing[y].size()); ++x)
      bytes.push_back(static_cast<std::uint8_t>((drawing[y][x] == '#' ? ink : paper) * light(x, y) / 100));
  return bytes;
}

TEST(LocalRule, MatchesTheDefinitionOnRandomImages) {
  std::mt19937 rng(17);
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {5, 5}, {37, 20}, {70, 45}, {131, 7}, {64, 3}};
  for (const auto& [width, height] : sizes)
    for (const RowFormat format : {RowFormat::Bilevel, RowFormat::Indexed8, RowFormat::Rgb24})
      for (const int side : {1, 3, 5, 9, 19, 101}) {
        SCOPED_TRACE(::testing::Message()
                     << width << " x " << height << ", format " << int(format) << ", side " << side);
        const auto [info, bytes] = randomLitSheet(width, height, format, 250, 6, rng);
        EXPECT_EQ(localOf(info, bytes, side), localReference(info, bytes, side));
      }
}

// One pixel on each side of each inequality. The sheet is 40 × 20, side 9
// (small window 3): flat paper at 200 (excess 0, spread 0, paper 200), or
// paper at 70 less 0, 2 or 4 in a 3 : 4 : 3 pattern (excess 2, spread 2,
// so paper 68 and σ = 2.9652); a 7 × 7 block at 72 on flat paper gives an
// ink depth of ⌊256 · 128 / 200⌋ = 163. The probe at (20, 14) lies
// `below` under the paper: alone, as the middle of three across (its own
// line then as deep), or beside the middle of a line of five down at x = 21
// (its darkest line then a third paper), or beside a dot at (21, 14);
// `beside` is the depth of that line or dot, or else of a line of three
// across under the probe's: the darkest line around.
TEST(LocalRule, EachInequalityAtItsBoundary) {
  enum class Shape { Alone, Across, BesideDown, BesideDot };
  struct Case {
    const char* what;
    bool noisy;
    bool block;
    Shape shape;
    int below;
    int beside;  // −1: none
    char expected;
  };
  const Case cases[] = {
      {"a fourteenth of the paper: 14 · 14 ≤ 200", false, false, Shape::Across, 14, -1, '.'},
      {"a fourteenth of the paper: 14 · 15 > 200", false, false, Shape::Across, 15, -1, '#'},
      {"two and a half noise widths: 7 ≤ 7.41", true, false, Shape::Across, 7, -1, '.'},
      {"two and a half noise widths: 8 > 7.41", true, false, Shape::Across, 8, -1, '#'},
      {"45 % of the depth: 57 < 0.45 · 163 / 256 · 200", false, true, Shape::Across, 57, 100, '.'},
      {"45 % of the depth: 58 ≥ 57.3", false, true, Shape::Across, 58, 100, '#'},
      {"four fifths of the darkest line: 80 ≤ 0.8 · 100", false, false, Shape::Across, 80, 100, '.'},
      {"four fifths of the darkest line: 81 > 80", false, false, Shape::Across, 81, 100, '#'},
      {"four fifths less half a noise width: 30 ≤ 0.8 · 40 − 1.48", true, false, Shape::Across, 30, 40, '.'},
      {"four fifths less half a noise width: 31 > 30.52", true, false, Shape::Across, 31, 40, '#'},
      {"a line's end, nineteen twentieths of the line: 95 ≤ 0.95 · 100", false, false, Shape::BesideDown, 95,
       100, '.'},
      {"a line's end, nineteen twentieths of the line: 96 > 95", false, false, Shape::BesideDown, 96, 100,
       '#'},
      {"paper beside a dot, whose every line holds the dot", false, false, Shape::BesideDot, 0, 90, '.'},
      {"a dot alone, a third of its own line", false, false, Shape::Alone, 60, -1, '#'},
  };
  constexpr int kWidth = 40, kHeight = 20, kX = 20, kY = 14;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int step = (x + 3 * y) % 10;
        bytes[y * kWidth + x] = static_cast<std::uint8_t>(c.noisy ? 70 - (step < 3   ? 0
                                                                          : step < 7 ? 2
                                                                                     : 4)
                                                                  : 200);
        if (c.block && x >= 2 && x < 9 && y >= 2 && y < 9) bytes[y * kWidth + x] = 72;
      }
    const int paper = c.noisy ? 68 : 200;
    const auto set = [&](int x, int y, int depth) {
      bytes[y * kWidth + x] = static_cast<std::uint8_t>(paper - depth);
    };
    const int across = c.shape == Shape::Across ? 1 : 0;
    for (int d = -across; d <= across; ++d) set(kX + d, kY, c.below);
    if (c.beside >= 0) {
      if (c.shape == Shape::BesideDown)
        for (int d = -2; d <= 2; ++d) set(kX + 1, kY + d, c.beside);
      else if (c.shape == Shape::BesideDot)
        set(kX + 1, kY, c.beside);
      else
        for (int d = -1; d <= 1; ++d) set(kX + d, kY + 1, c.beside);
    }
    const RasterInfo info = grayInfo(kWidth, kHeight);
    const auto got = localOf(info, bytes, 9);
    EXPECT_EQ(got[kY][kX], c.expected);
    EXPECT_EQ(got, localReference(info, bytes, 9));
  }
}

// A dark band wider than the window along each edge in turn is shadow, not
// ink; the strokes under the light and in the shadow are kept exactly.
TEST(LocalRule, ShadowBandAtEachEdgeIsPaper) {
  const std::vector<std::string> drawing = {
      "..............................", "..............................", "..............................",
      "......#..............#........", "......#..............#........", "......#..............#........",
      "....##########################", "......#..............#........", "......#..............#........",
      "......#..............#........", "..............................", "...........#####..............",
      "..............................", "..............................", "..............................",
      "..............................", "..............................", "..............................",
  };
  const int width = static_cast<int>(drawing[0].size());
  const int height = static_cast<int>(drawing.size());
  constexpr int kBand = 7;  // wider than the window of side 5
  const std::function<bool(int, int)> inBand[] = {
      [](int x, int) { return x < kBand; },
      [width](int x, int) { return x >= width - kBand; },
      [](int, int y) { return y < kBand; },
      [height](int, int y) { return y >= height - kBand; },
  };
  for (int edge = 0; edge < 4; ++edge) {
    SCOPED_TRACE(edge);
    const auto bytes = shade(drawing, 230, 60, [&](int x, int y) { return inBand[edge](x, y) ? 40 : 100; });
    const RasterInfo info = grayInfo(width, height);
    const auto got = localOf(info, bytes, 5);
    EXPECT_EQ(got, localReference(info, bytes, 5));
    // Within half a window of the band's inner side the lit paper is seen;
    // apart from there, exactly the drawing.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        bool nearSide = false;
        for (int d = -2; d <= 2; ++d)
          nearSide = nearSide || inBand[edge](x + d, y) != inBand[edge](x, y) ||
                     inBand[edge](x, y + d) != inBand[edge](x, y);
        if (!nearSide) {
          EXPECT_EQ(got[y][x], drawing[y][x] == '#' ? '#' : '.') << x << ", " << y;
        }
      }
  }
}

// Light falling from 100 % to 45 % across the sheet, darker than lit ink at
// the far side: the drawing comes back exactly, strokes and a solid block.
// (The fall, 0.8 levels a pixel, is still forty times a phone photo's.)
TEST(LocalRule, FollowsALightingGradient) {
  const std::vector<std::string> tile = {
      "........................................", "...#.......#.......#.......#.......#....",
      "...#.......#.......#.......#.......#....", "...#.......#.......#.......#.......#....",
      "..####################################..", "...#.......#.......#.......#.......#....",
      "...#.......#.......#.......#.......#....", "...#.......#.......#.......#..###..#....",
      "...#.......#.......#.......#..###..#....", "........................................",
  };
  std::vector<std::string> drawing;
  for (const std::string& row : tile) drawing.push_back(row + row + row + row);
  const int width = static_cast<int>(drawing[0].size());
  const auto bytes = shade(drawing, 240, 110, [&](int x, int) { return 100 - 55 * x / (width - 1); });
  EXPECT_EQ(localOf(grayInfo(width, static_cast<int>(drawing.size())), bytes, 7), drawing);
}

// Hatching of 1-pixel lines 3 pixels apart, closer than the window: the
// paper between the lines sets the paper, and every line stays.
TEST(LocalRule, DenseHatchingSurvives) {
  std::vector<std::string> drawing(24, std::string(24, '.'));
  for (int y = 2; y < 22; ++y)
    for (int x = 2; x < 22; ++x)
      if ((x + y) % 3 == 0) drawing[y][x] = '#';
  const auto bytes = shade(drawing, 200, 120, [](int, int) { return 100; });
  const RasterInfo info = grayInfo(24, 24);
  EXPECT_EQ(localOf(info, bytes, 7), localReference(info, bytes, 7));
  EXPECT_EQ(localOf(info, bytes, 7), drawing);
}

// Strokes blurred over their edges (paper 220, ink 70, the ink's depth set
// by a solid block further along the row). A 3-pixel stroke keeps its edge
// pixels, more than half covered, and not the paper beside them, less than
// half covered. A 1-pixel stroke blurred at σ = 1 (0.38 of its contrast at
// the centre, 0.24 on each side) stays 1 pixel wide.
TEST(LocalRule, BlurredStrokesKeepTheirWidth) {
  std::vector<std::uint8_t> profile = {220, 220, 220, 211, 163, 97,  70,  97,  163, 211, 220, 220,
                                       220, 220, 211, 184, 163, 184, 211, 220, 220, 220, 220, 220,
                                       70,  70,  70,  70,  70,  70,  70,  70,  70,  220, 220, 220};
  profile.resize(80, 220);  // mostly paper, as a sheet is
  const int width = static_cast<int>(profile.size());
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < 12; ++y) bytes.insert(bytes.end(), profile.begin(), profile.end());
  const auto got = localOf(grayInfo(width, 12), bytes, 19);
  EXPECT_EQ(got[6].substr(0, 24), ".....###........#.......");
}

// Lines of one pixel blurred at σ 1.1 (0.34 of a contrast of 150 at the
// centre, 0.25 and 0.11 to each side) on paper with noise of ±4 levels, a
// solid block giving the ink's depth: the centres are kept, and at most one
// in eight of the pixels beside, 0.73 as dark as the centre, comes out ink
// (decided on single pixels, one in three did).
TEST(LocalRule, BlurredThinLinesOnNoisyPaperStayThin) {
  constexpr int kWidth = 120, kHeight = 96, kPitch = 24;
  const int profile[] = {16, 37, 51, 37, 16};
  std::mt19937 rng(5);
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int d = y % kPitch;  // lines centred on rows kPitch · k + 5
      int depth = d >= 3 && d <= 7 ? profile[d - 3] : 0;
      if (x < 12 && y >= 30 && y < 50) depth = 150;
      bytes.push_back(static_cast<std::uint8_t>(230 + static_cast<int>(rng() % 9) - 4 - depth));
    }
  const RasterInfo info = grayInfo(kWidth, kHeight);
  const auto got = localOf(info, bytes, 19);
  EXPECT_EQ(got, localReference(info, bytes, 19));
  int centres = 0, beside = 0, besideInk = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 12; x < kWidth; ++x) {
      if (y % kPitch == 5) centres += got[y][x] == '#';
      if (y % kPitch == 4 || y % kPitch == 6) {
        ++beside;
        besideInk += got[y][x] == '#';
      }
    }
  EXPECT_GE(100 * centres, 99 * (kHeight / kPitch) * (kWidth - 12));
  EXPECT_LE(8 * besideInk, beside) << besideInk << " of " << beside;
}

// Paper with noise of ±4 levels and lines 22 levels under it, a tenth of
// the paper: the noise stays white and every line is kept.
TEST(LocalRule, FaintLinesOnNoisyPaper) {
  constexpr int kWidth = 90, kHeight = 60;
  std::mt19937 rng(3);
  std::vector<std::string> drawing(kHeight, std::string(kWidth, '.'));
  for (int y = 10; y < kHeight; y += 12) drawing[y].replace(5, 80, std::string(80, '#'));
  for (int y = 5; y < 55; ++y) drawing[y][45] = '#';
  std::vector<std::uint8_t> bytes;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      bytes.push_back(
          static_cast<std::uint8_t>(220 + static_cast<int>(rng() % 9) - 4 - (drawing[y][x] == '#' ? 22 : 0)));
  EXPECT_EQ(localOf(grayInfo(kWidth, kHeight), bytes, 19), drawing);
}

TEST(LocalRule, UniformAreasAreWhite) {
  for (const int level : {0, 1, 128, 255})
    for (const int side : {1, 3, 19})
      EXPECT_EQ(
          localOf(grayInfo(5, 4), std::vector<std::uint8_t>(20, static_cast<std::uint8_t>(level)), side),
          std::vector<std::string>(4, "....."))
          << level << ", side " << side;
}

TEST(LocalRule, WindowSideAndRefusals) {
  struct Case {
    std::int32_t dotsPerMeter;
    int side;
  };
  const Case cases[] = {{11811, 19}, {23622, 37}, {3937, 7}, {2835, 5}, {1, 3}, {0, 19}, {-5, 19}};
  for (const Case& c : cases) EXPECT_EQ(localWindowSide(c.dotsPerMeter), c.side) << c.dotsPerMeter;
  EXPECT_EQ(localWindowSide(std::numeric_limits<std::int32_t>::max()) % 2, 1);
  for (const int side : {0, 2, 20, -1, 1 << 24})
    EXPECT_THROW(localInk(grayRows(1, 1, {0}), side), std::invalid_argument) << side;
  EXPECT_THROW(localInk(nullptr, 3), std::invalid_argument);
}

// The adaptive share P puts the boundary where 100 · L · n = (100 − P) · S:
// a middle pixel of L = 100 − P between neighbours summing to 200 + P lies
// exactly on it (window 1 × 3, mean 100). White at P and P + 1, ink at P − 1.
TEST(AdaptiveRule, ShareAroundTheBoundaryPixel) {
  for (const int p : {1, 2, 15, 33, 50}) {
    SCOPED_TRACE(p);
    const std::vector<std::uint8_t> row = {static_cast<std::uint8_t>(100 + (p + 1) / 2),
                                           static_cast<std::uint8_t>(100 - p),
                                           static_cast<std::uint8_t>(100 + p / 2)};
    const auto at = [&](int percent) {
      return drawRows(*adaptiveInk(std::make_unique<MemoryRows>(grayInfo(3, 1), row), 3, percent));
    };
    EXPECT_EQ(at(p), std::vector<std::string>{"..."});
    if (p < kMaxAdaptivePercent) {
      EXPECT_EQ(at(p + 1), std::vector<std::string>{"..."});
    } else {
      EXPECT_THROW(at(p + 1), std::invalid_argument);
    }
    if (p > kMinAdaptivePercent) {
      EXPECT_EQ(at(p - 1), std::vector<std::string>{".#."});
    } else {
      EXPECT_THROW(at(p - 1), std::invalid_argument);
    }
  }
  // The default share is the one plain `adaptive` always had.
  const std::vector<std::uint8_t> edge = {21, 16, 22};
  EXPECT_EQ(drawRows(*adaptiveInk(std::make_unique<MemoryRows>(grayInfo(3, 1), edge), 3)),
            std::vector<std::string>{".#."});
}

}  // namespace
}  // namespace rl
