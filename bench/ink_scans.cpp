// Five kinds of synthetic scans of one clean A3 drawing at 300 dpi (4960 ×
// 3508), with the drawing's exact ink as ground truth, to measure the white
// rules against each other and against other programs' thresholds.
//
//   ink_scans make DIR              writes DIR/truth.pbm and DIR/KIND.ppm|pgm
//   ink_scans score TRUTH BITMAP    agreement, recall, precision of a PBM
//   ink_scans rule TRUTH IMAGE RULE [DIFF.ppm]
//                                   this program's white rule (a --white
//                                   text) on IMAGE, scored; DIFF shows ink
//                                   found black, ink lost blue, paper made
//                                   ink red
//
// The drawing: a frame and a title block, lines 1-4 px wide at all angles,
// circles, dashed lines, four hatch densities and text-like strokes 16-44 px
// high, rendered by tests/support's exact rule. Each scan blurs the ink's
// coverage, lights paper and ink, adds noise; the kinds:
//   a_yellowed  yellowed paper, corners 25 % darker, blue ballpoint (the
//               script stores it as a JPEG-compressed RGB TIFF)
//   b_diazo     dark blue lines on mottled pale blue paper
//   c_pencil    light gray pencil on tracing paper, soft blur, a few specks
//   d_photocopy gray background, toner specks, a 40 px lid shadow on the left
//   e_phone     light falling from 255 to 150 across the sheet, a soft shadow
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "convert/conversion_pipeline.h"
#include "record/reading_options.h"
#include "tests/support/drawing_sheet.h"

namespace {

using rl::testing::BitSheet;
using rl::testing::Primitive;

constexpr int kWidth = 4960;
constexpr int kHeight = 3508;
constexpr double kPi = std::numbers::pi;

std::vector<Primitive> drawingPrimitives() {
  std::vector<Primitive> p;
  std::mt19937 rng(2026);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto segment = [&](double x0, double y0, double x1, double y1, double width, bool measured = true) {
    p.push_back({rl::testing::Segment{{x0, y0}, {x1, y1}}, width, measured});
  };
  auto rectangle = [&](double x0, double y0, double x1, double y1, double width) {
    segment(x0, y0, x1, y0, width);
    segment(x1, y0, x1, y1, width);
    segment(x1, y1, x0, y1, width);
    segment(x0, y1, x0, y0, width);
  };
  // Glyph-like strokes of height `size` from (x, y), `count` of them.
  auto text = [&](double x, double y, double size, int count) {
    const double width = std::clamp(size / 11, 1.0, 4.0);
    for (int g = 0; g < count; ++g) {
      const double gx = x + g * size * 0.75;
      for (int k = 0; k < 3; ++k) {
        const double ax = gx + uniform(0, size * 0.55);
        const double ay = y + uniform(0, size);
        const double bx = gx + uniform(0, size * 0.55);
        const double by = y + uniform(0, size);
        segment(ax, ay, bx, by, width);
      }
    }
  };
  rectangle(100, 100, kWidth - 100, kHeight - 100, 4);
  rectangle(140, 140, kWidth - 140, kHeight - 140, 1.5);
  // The title block, bottom right.
  const double tx = kWidth - 1500, ty = kHeight - 540;
  rectangle(tx, ty, kWidth - 140, kHeight - 140, 3);
  for (int i = 1; i < 4; ++i) segment(tx, ty + i * 100, kWidth - 140, ty + i * 100, 2);
  segment(tx + 500, ty, tx + 500, kHeight - 140, 2);
  for (int i = 0; i < 4; ++i) {
    text(tx + 30, ty + 100 * i + 20, 16 + 8 * i, 8);
    text(tx + 530, ty + 100 * i + 20, 44 - 6 * i, 14);
  }
  // Lines at all angles, 1 to 4 px.
  const double widths[] = {1, 1.5, 2, 3, 4};
  for (int i = 0; i < 160; ++i) {
    const double x = uniform(300, kWidth - 1700);
    const double y = uniform(300, kHeight - 700);
    const double a = uniform(0, kPi);
    const double length = uniform(150, 1200);
    segment(x, y, std::clamp(x + length * std::cos(a), 200.0, kWidth - 200.0),
            std::clamp(y + length * std::sin(a), 200.0, kHeight - 700.0), widths[i % 5]);
  }
  for (int i = 0; i < 50; ++i)
    p.push_back(
        {rl::testing::Circle{{uniform(500, kWidth - 2000), uniform(500, kHeight - 900)}, uniform(12, 350)},
         widths[i % 4]});
  // Dashed lines.
  for (int row = 0; row < 6; ++row) {
    const double y = 260 + 40 * row;
    for (double x = 400; x < 3000; x += 45) segment(x, y, x + 28, y + row * 3, 1 + row % 3);
  }
  // Hatching in four densities: pitches 24, 12, 7 and 6 px, lines 1-1.5 px.
  // Denser 1-px hatching is an even gray once blurred at σ 1: no rule could
  // find its lines, so it would measure nothing.
  const double pitches[] = {24, 12, 7, 6};
  for (int k = 0; k < 4; ++k) {
    const double x0 = 400 + 900 * k, y0 = kHeight - 650, size = 420;
    for (double d = 0; d < 2 * size; d += pitches[k])
      segment(x0 + std::max(0.0, d - size), y0 + std::min(d, size), x0 + std::min(d, size),
              y0 + std::max(0.0, d - size), k == 3 ? 1 : 1.5);
    rectangle(x0, y0, x0 + size, y0 + size, 2);
  }
  // Text blocks, 16 to 44 px.
  for (int block = 0; block < 14; ++block) {
    const double size = 16 + 2 * (block % 15);
    const double x = uniform(300, kWidth - 2600);
    const double y = uniform(500, kHeight - 900);
    for (int line = 0; line < 3; ++line) text(x, y + line * size * 1.6, size, 20);
  }
  return p;
}

// Gaussian blur of a float image in place (separable, radius 3σ, edges clamped).
void blur(std::vector<float>& image, double sigma) {
  if (sigma <= 0) return;
  const int r = static_cast<int>(std::ceil(3 * sigma));
  std::vector<float> kernel(static_cast<std::size_t>(2 * r + 1));
  float sum = 0;
  for (int i = -r; i <= r; ++i)
    sum += kernel[i + r] = static_cast<float>(std::exp(-i * i / (2 * sigma * sigma)));
  for (float& k : kernel) k /= sum;
  std::vector<float> line(static_cast<std::size_t>(std::max(kWidth, kHeight)));
  for (int y = 0; y < kHeight; ++y) {
    float* row = image.data() + std::size_t(y) * kWidth;
    for (int x = 0; x < kWidth; ++x) {
      float v = 0;
      for (int i = -r; i <= r; ++i) v += kernel[i + r] * row[std::clamp(x + i, 0, kWidth - 1)];
      line[x] = v;
    }
    std::copy(line.begin(), line.begin() + kWidth, row);
  }
  std::vector<float> column(static_cast<std::size_t>(kHeight));
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) column[y] = image[std::size_t(y) * kWidth + x];
    for (int y = 0; y < kHeight; ++y) {
      float v = 0;
      for (int i = -r; i <= r; ++i) v += kernel[i + r] * column[std::clamp(y + i, 0, kHeight - 1)];
      image[std::size_t(y) * kWidth + x] = v;
    }
  }
}

struct Colour {
  double r, g, b;
};

struct ScanKind {
  const char* name;
  bool gray;
  Colour paper;
  Colour ink;
  double blurSigma;
  double noise;     // sd of per-pixel noise, levels
  double mottle;    // sd of the paper's slow variation, levels
  double strength;  // the ink's coverage varies from strength to 1 (pencil, ballpoint)
  int specks;       // dark specks of 1-3 px, not in the truth
  std::function<double(int, int)> light;
};

double vignette(int x, int y) {
  const double u = (x - kWidth / 2.0) / (kWidth / 2.0);
  const double v = (y - kHeight / 2.0) / (kHeight / 2.0);
  return 1 - 0.125 * (u * u + v * v);  // corners 25 % darker
}

double lidShadow(int x, int) {
  // 40 px dark band on the left, its inner side soft over about 8 px.
  return 1 - 0.65 / (1 + std::exp((x - 40) / 3.0));
}

double phoneLight(int x, int y) {
  const double fall = 1 - (105.0 / 255.0) * x / (kWidth - 1);
  const double dx = (x - 1300) / 700.0, dy = (y - 1600) / 500.0;
  const double shadow = 1 - 0.35 / (1 + std::exp((std::sqrt(dx * dx + dy * dy) - 1) * 8));
  return fall * shadow;
}

std::vector<ScanKind> kinds() {
  return {
      {"a_yellowed", false, {242, 232, 196}, {40, 62, 165}, 0.6, 3, 2, 0.85, 0, vignette},
      {"b_diazo", false, {188, 208, 236}, {34, 48, 128}, 0.7, 4, 5, 1, 0, [](int, int) { return 1.0; }},
      {"c_pencil", true, {226, 226, 226}, {150, 150, 150}, 1.0, 4, 3, 0.7, 150, [](int, int) { return 1.0; }},
      {"d_photocopy", true, {206, 206, 206}, {28, 28, 28}, 0.8, 6, 3, 1, 3000, lidShadow},
      {"e_phone", false, {252, 248, 242}, {45, 45, 52}, 1.0, 5, 2, 1, 0, phoneLight},
  };
}

// Slow paper variation: a sum of a few broad waves.
double mottleAt(int x, int y, const double (&phase)[6]) {
  return (std::sin(x / 91.0 + phase[0]) + std::sin(y / 137.0 + phase[1]) +
          std::sin((x + y) / 53.0 + phase[2]) + std::sin((x - y) / 211.0 + phase[3]) +
          std::sin(x / 23.0 + y / 31.0 + phase[4]) + std::sin(y / 17.0 - x / 41.0 + phase[5])) /
         std::sqrt(3.0);
}

void writePbm(const std::string& path, const std::function<bool(int, int)>& ink, int width, int height) {
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fprintf(f, "P4\n%d %d\n", width, height);
  std::vector<unsigned char> row(static_cast<std::size_t>((width + 7) / 8));
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < width; ++x)
      if (ink(x, y)) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
}

void makeScan(const std::string& dir, const BitSheet& truth, const ScanKind& kind) {
  std::vector<float> cover(static_cast<std::size_t>(kWidth) * kHeight);
  std::mt19937 rng(std::hash<std::string>{}(kind.name) & 0xffffffff);
  std::uniform_real_distribution<float> strength(static_cast<float>(kind.strength), 1.0f);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (truth.get(x, y)) cover[std::size_t(y) * kWidth + x] = strength(rng);
  for (int s = 0; s < kind.specks; ++s) {
    const int x = static_cast<int>(rng() % kWidth), y = static_cast<int>(rng() % kHeight);
    const int size = 1 + static_cast<int>(rng() % 3);
    for (int v = y; v < std::min(kHeight, y + size); ++v)
      for (int u = x; u < std::min(kWidth, x + size); ++u)
        if (rng() % 4 != 0) cover[std::size_t(v) * kWidth + u] = 1.0f;
  }
  blur(cover, kind.blurSigma);
  double phase[6];
  for (double& ph : phase) ph = std::uniform_real_distribution<double>(0, 2 * kPi)(rng);
  std::normal_distribution<double> noise(0, kind.noise);
  const int channels = kind.gray ? 1 : 3;
  const std::string path = dir + "/" + kind.name + (kind.gray ? ".pgm" : ".ppm");
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fprintf(f, "%s\n%d %d\n255\n", kind.gray ? "P5" : "P6", kWidth, kHeight);
  std::vector<unsigned char> row(static_cast<std::size_t>(kWidth) * channels);
  const double paper[3] = {kind.paper.r, kind.paper.g, kind.paper.b};
  const double ink[3] = {kind.ink.r, kind.ink.g, kind.ink.b};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double c = cover[std::size_t(y) * kWidth + x];
      const double light = kind.light(x, y);
      const double m = kind.mottle * mottleAt(x, y, phase);
      const double n = noise(rng);
      for (int k = 0; k < channels; ++k) {
        const double p = paper[k] + m;
        const double v = (p - c * (p - ink[k])) * light + n;
        row[std::size_t(x) * channels + k] = static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
      }
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
}

int make(const std::string& dir) {
  const BitSheet truth = rl::testing::renderSheet(kWidth, kHeight, drawingPrimitives());
  std::printf("drawing: %d x %d, ink %.2f %%\n", kWidth, kHeight,
              100.0 * double(truth.inkCount()) / (double(kWidth) * kHeight));
  writePbm(
      dir + "/truth.pbm", [&](int x, int y) { return truth.get(x, y); }, kWidth, kHeight);
  for (const ScanKind& kind : kinds()) {
    makeScan(dir, truth, kind);
    std::printf("  %s\n", kind.name);
  }
  return 0;
}

// A PBM (P4) read whole.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bytes;
  bool at(int x, int y) const {
    return (bytes[std::size_t(y) * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
  }
};

Bitmap readPbm(const std::string& path) {
  Bitmap b;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f || std::fscanf(f, "P4 %d %d", &b.width, &b.height) != 2) {
    std::fprintf(stderr, "%s: not a PBM\n", path.c_str());
    std::exit(1);
  }
  std::fgetc(f);
  b.bytes.resize(std::size_t((b.width + 7) / 8) * b.height);
  if (std::fread(b.bytes.data(), 1, b.bytes.size(), f) != b.bytes.size()) std::exit(1);
  std::fclose(f);
  return b;
}

struct Counts {
  std::uint64_t both = 0, falseInk = 0, lost = 0, pixels = 0;
  void print() const {
    std::printf("agreement %.5f recall %.4f precision %.4f false %llu lost %llu\n",
                1 - double(falseInk + lost) / double(pixels), double(both) / double(both + lost),
                double(both) / double(both + falseInk), static_cast<unsigned long long>(falseInk),
                static_cast<unsigned long long>(lost));
  }
  void add(bool truth, bool got) {
    ++pixels;
    both += truth && got;
    falseInk += !truth && got;
    lost += truth && !got;
  }
};

int score(const std::string& truthPath, const std::string& bitmapPath) {
  const Bitmap truth = readPbm(truthPath);
  const Bitmap got = readPbm(bitmapPath);
  if (got.width != truth.width || got.height != truth.height) {
    std::fprintf(stderr, "%s: %d x %d, not the truth's size\n", bitmapPath.c_str(), got.width, got.height);
    return 1;
  }
  Counts c;
  for (int y = 0; y < truth.height; ++y)
    for (int x = 0; x < truth.width; ++x) c.add(truth.at(x, y), got.at(x, y));
  c.print();
  return 0;
}

int rule(const std::string& truthPath, const std::string& image, const std::string& text,
         const char* diffPath) {
  const auto white = rl::parseWhiteRule(QString::fromStdString(text));
  if (!white) {
    std::fprintf(stderr, "%s: no such rule\n", text.c_str());
    return 2;
  }
  const Bitmap truth = readPbm(truthPath);
  rl::ReadingOptions reading;
  reading.white = *white;
  rl::InkPipeline pipeline = rl::openInkRows([&] { return rl::openRowSource(image); }, reading);
  Counts c;
  FILE* diff = diffPath ? std::fopen(diffPath, "wb") : nullptr;
  if (diff) std::fprintf(diff, "P6\n%d %d\n255\n", truth.width, truth.height);
  std::vector<unsigned char> colours(static_cast<std::size_t>(truth.width) * 3);
  for (int y = 0; y < pipeline.rows->height(); ++y) {
    const rl::InkWord* row = pipeline.rows->next();
    for (int x = 0; x < pipeline.rows->width(); ++x) {
      const bool want = truth.at(x, y);
      const bool got = (row[x / 64] >> (x % 64)) & 1;
      c.add(want, got);
      const unsigned char pixel[3] = {static_cast<unsigned char>(want ? 0 : 255),
                                      static_cast<unsigned char>(want || got ? 0 : 255),
                                      static_cast<unsigned char>(got ? 0 : 255)};
      std::copy(pixel, pixel + 3, colours.begin() + 3 * x);
    }
    if (diff) std::fwrite(colours.data(), 1, colours.size(), diff);
  }
  if (diff) std::fclose(diff);
  c.print();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "make" && argc == 3) return make(argv[2]);
  if (what == "score" && argc == 4) return score(argv[2], argv[3]);
  if (what == "rule" && (argc == 5 || argc == 6))
    return rule(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : nullptr);
  std::fprintf(
      stderr,
      "usage: ink_scans make DIR | score TRUTH.pbm BITMAP.pbm | rule TRUTH.pbm IMAGE RULE [DIFF.ppm]\n");
  return 2;
}
