// Texture on a sheet — noise, dither, halftone, a checkerboard — is one
// outline of its area, and the line work beside it is traced as ever; dense
// line work is no texture.
#include "trace/texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tests/trace/trace_fixtures.h"
#include "trace/trace_gate.h"
#include "trace/work_pool.h"

namespace rl::testing {
namespace {

constexpr int kLeft = 40, kTop = 40, kSide = 200;

// A sheet of 330 × 280 with a square of texture at (40, 40), 200 px a side,
// and a bar 3 px wide down columns 280–282, rows 30–249.
std::vector<std::string> textureSheet(const std::function<bool(int x, int y)>& ink) {
  std::vector<std::string> picture(280, std::string(330, '.'));
  for (int y = kTop; y < kTop + kSide; ++y)
    for (int x = kLeft; x < kLeft + kSide; ++x)
      if (ink(x - kLeft, y - kTop)) picture[y][x] = '#';
  for (int y = 30; y < 250; ++y) picture[y].replace(280, 3, 3, '#');
  return picture;
}

std::function<bool(int, int)> noise(double share) {
  auto rng = std::make_shared<std::mt19937>(7);
  return [=](int, int) { return std::uniform_real_distribution<double>(0, 1)(*rng) < share; };
}

// Floyd–Steinberg over grey running from 5 % ink at the left to 95 % at the right.
std::function<bool(int, int)> ditheredRamp() {
  auto ink = std::make_shared<std::vector<bool>>(kSide * kSide);
  std::vector<double> grey(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) grey[y * kSide + x] = 0.05 + 0.9 * x / (kSide - 1);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const double v = grey[y * kSide + x], q = v >= 0.5 ? 1.0 : 0.0, e = v - q;
      (*ink)[y * kSide + x] = q > 0;
      if (x + 1 < kSide) grey[y * kSide + x + 1] += e * 7 / 16;
      if (y + 1 < kSide) {
        if (x > 0) grey[(y + 1) * kSide + x - 1] += e * 3 / 16;
        grey[(y + 1) * kSide + x] += e * 5 / 16;
        if (x + 1 < kSide) grey[(y + 1) * kSide + x + 1] += e / 16;
      }
    }
  return [=](int x, int y) { return static_cast<bool>((*ink)[y * kSide + x]); };
}

// Round dots on a screen of 6 px at 45°, covering `tone` of the paper.
std::function<bool(int, int)> halftone(double tone) {
  return [=](int x, int y) {
    const double u = (x + y) / std::sqrt(2.0) / 6, v = (x - y) / std::sqrt(2.0) / 6;
    const double du = u - std::round(u), dv = v - std::round(v);
    return (du * du + dv * dv) * std::numbers::pi < tone;
  };
}

TEST(Texture, IsOneOutlineOfItsAreaBesideTheStrokes) {
  const struct {
    const char* name;
    std::function<bool(int, int)> ink;
  } cases[] = {
      {"50 % noise", noise(0.5)},
      {"5 % noise", noise(0.05)},
      {"90 % noise", noise(0.9)},
      {"checkerboard", [](int x, int y) { return (x + y) % 2 == 0; }},
      {"dithered ramp", ditheredRamp()},
      {"halftone dots at 10 %", halftone(0.1)},
      {"halftone dots at 30 %", halftone(0.3)},
  };
  for (const auto& c : cases) {
    const auto entities = tracePicture(textureSheet(c.ink));
    ASSERT_EQ(entities.size(), 2u) << c.name << '\n' << describe(entities);
    const auto* outline = std::get_if<PolylineEntity>(&entities[0]);
    const auto* bar = std::get_if<LineEntity>(&entities[1]);
    ASSERT_TRUE(outline && bar) << c.name << '\n' << describe(entities);
    EXPECT_TRUE(outline->closed);
    EXPECT_EQ(outline->width, 0.0);
    // The ring runs inside the square's edges (half a pixel outside its
    // pixels), as near them as the texture's outermost ink, and holds most
    // of the square.
    double twiceArea = 0.0;
    const auto& v = outline->vertices;
    for (std::size_t i = 0; i < v.size(); ++i) {
      const Vec2 a = v[i].at, b = v[(i + 1) % v.size()].at;
      twiceArea += a.x * b.y - a.y * b.x;
      EXPECT_TRUE(a.x >= kLeft - 1.5 && a.x <= kLeft + kSide + 0.5 && a.y >= kTop - 1.5 &&
                  a.y <= kTop + kSide + 0.5)
          << c.name << '\n'
          << describe(entities);
    }
    EXPECT_GE(std::abs(twiceArea) / 2, 0.9 * kSide * kSide) << c.name << '\n' << describe(entities);
    EXPECT_NEAR(std::min(bar->start.y, bar->end.y), 31, 0.1) << c.name;
    EXPECT_NEAR(std::max(bar->start.y, bar->end.y), 248, 0.1) << c.name;
    EXPECT_NEAR(bar->start.x, 281, 0.1) << c.name;
  }
}

// Cross-hatching as dense as drawings have it, a grid and close dashes:
// every stroke is traced, none is taken for texture.
TEST(Texture, DenseLineWorkIsNone) {
  const struct {
    const char* name;
    double width;
    double pitch;
    bool crossed;
    bool upright;
    double dash;  // 0: whole lines
  } cases[] = {
      {"1-px cross-hatching 4 px apart", 1, 4, true, false, 0},
      {"2-px cross-hatching 5 px apart", 2, 5, true, false, 0},
      {"3-px hatching 6 px apart", 3, 6, false, false, 0},
      {"1-px grid 4 px apart", 1, 4, true, true, 0},
      {"1-px dashes 12 long 3 apart, rows 6 apart", 1, 6, false, true, 12},
  };
  for (const auto& c : cases) {
    std::vector<Primitive> strokes;
    const double s = c.upright ? c.pitch : c.pitch * std::sqrt(2.0);
    for (double k = -200; k < 400; k += s) {
      if (c.upright) {
        if (c.dash > 0) {
          for (double x = 20; x + c.dash < 280; x += c.dash + 3)
            if (k >= 20 && k < 280) strokes.push_back({Segment{{x, k}, {x + c.dash - 1, k}}, c.width});
        } else if (k >= 20 && k < 280) {
          strokes.push_back({Segment{{20, k}, {279, k}}, c.width});
          if (c.crossed) strokes.push_back({Segment{{k, 20}, {k, 279}}, c.width});
        }
        continue;
      }
      // Diagonals clipped to the square 20..279.
      const auto clipped = [&](Vec2 a, Vec2 b) {
        const double t0 = std::max({0.0, (20 - a.x) / (b.x - a.x), (20 - a.y) / (b.y - a.y)});
        const double t1 = std::min({1.0, (279 - a.x) / (b.x - a.x), (279 - a.y) / (b.y - a.y)});
        if (t1 - t0 > 0.02)
          strokes.push_back({Segment{{a.x + t0 * (b.x - a.x), a.y + t0 * (b.y - a.y)},
                                     {a.x + t1 * (b.x - a.x), a.y + t1 * (b.y - a.y)}},
                             c.width});
      };
      clipped({k, 0}, {k + 300, 300});
      if (c.crossed) clipped({k + 300, 0}, {k, 300});
    }
    const auto entities = traceDrawing(300, 300, strokes);
    for (const Entity& e : entities) {
      const auto* polyline = std::get_if<PolylineEntity>(&e);
      EXPECT_FALSE(polyline && polyline->width == 0.0) << c.name << ": " << describe(e);
    }
    EXPECT_GE(entities.size(), strokes.size() / 2) << c.name;
  }
}

// Blocks of 12 rows (the last gathers 4 rows more) counted in bands of one
// or two block rows: the same blocks are texture, and the same ink is taken,
// as on the sheet whole.
TEST(Texture, TheSameAreaInBandsOfBlockRows) {
  const auto halves = noise(0.5);
  std::vector<std::string> picture =
      textureSheet([&](int x, int y) { return y < 100 ? halves(x, y) : x % 7 == 0; });
  // Sparse noise across the bottom edge, where the last block row ends.
  std::mt19937 rng(3);
  for (int y = 262; y < 280; ++y)
    for (int x = 0; x < 120; ++x)
      if (rng() % 4 == 0) picture[y][x] = '#';
  struct Taken {
    centerline::BitRaster ink, area;
  };
  const auto take = [&](int threads, const TraceParameters::Work::Bands& shape) {
    Taken taken{rasterOfPicture(picture), {}};
    PassingProgress progress;
    centerline::TraceGate gate(progress);
    centerline::WorkPool pool(threads);
    TraceParameters::Texture parameters;
    parameters.block = 12;
    taken.area = centerline::takeTexture(taken.ink, gate, 0, pool, shape, parameters);
    return taken;
  };
  const auto bits = [](const centerline::BitRaster& raster) {
    std::vector<InkWord> words;
    for (std::int32_t y = 0; y < raster.height(); ++y)
      words.insert(words.end(), raster.row(y), raster.row(y) + raster.stride());
    return words;
  };
  const Taken alone = take(1, TraceParameters{}.work.texture);
  ASSERT_GT(alone.area.height(), 0);
  ASSERT_TRUE(alone.area.at(kLeft + 50, kTop + 30));
  for (const TraceParameters::Work::Bands shape :
       {TraceParameters::Work::Bands{1, 100}, TraceParameters::Work::Bands{2, 3}})
    for (const int threads : {2, 4}) {
      const Taken banded = take(threads, shape);
      EXPECT_EQ(bits(banded.area), bits(alone.area)) << threads << " threads, bands of " << shape.leastRows;
      EXPECT_EQ(bits(banded.ink), bits(alone.ink)) << threads << " threads, bands of " << shape.leastRows;
    }
}

}  // namespace
}  // namespace rl::testing
