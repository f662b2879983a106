// Five kinds of synthetic scans of three clean A3 drawings at 300 dpi (4960
// × 3508, bench/ink_scans_drawings.h), each kind's degradation drawn at
// random over a range by a seed, with the drawing's exact ink as ground
// truth, to measure the white rules against each other and against other
// programs' thresholds.
//
//   ink_scans make DIR DRAWING SEED writes DIR/DRAWING.pbm (the truth),
//                                   DIR/DRAWING-SEED-KIND.ppm|pgm and
//                                   DIR/DRAWING-SEED.params (each kind's
//                                   parameters, one line a kind)
//   ink_scans score TRUTH BITMAP    agreement, recall, precision of a PBM
//   ink_scans rule TRUTH IMAGE RULE [SPECKS [DIFF.ppm]]
//                                   this program's white rule (a --white
//                                   text) and speck removal (a --despeckle
//                                   text) on IMAGE, scored; DIFF shows ink
//                                   found black, ink lost blue, paper made
//                                   ink red; with SPECKS auto, the size chosen
//
// Each scan blurs the ink's coverage, lights paper and ink, adds noise; the
// kinds, with the ranges their parameters are drawn from in kinds():
//   a_yellowed  yellowed paper, darker corners, blue ballpoint (the script
//               stores it as a JPEG-compressed RGB TIFF of the drawn quality)
//   b_diazo     dark blue lines on mottled pale blue paper
//   c_pencil    light gray pencil on tracing paper, soft blur, a few specks
//   d_photocopy gray background, toner specks, a lid's shadow on the left
//   e_phone     light falling across the sheet, a soft shadow
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/ink_scans_drawings.h"
#include "convert/conversion_pipeline.h"
#include "record/reading_options.h"

namespace {

using rl::bench::kSheetHeight;
using rl::testing::BitSheet;

constexpr int kWidth = rl::bench::kSheetWidth;
constexpr int kHeight = kSheetHeight;
constexpr double kPi = std::numbers::pi;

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
  std::string name;
  bool gray = false;
  Colour paper{};
  Colour ink{};
  double blurSigma = 0;
  double noise = 0;     // sd of per-pixel noise, levels
  double mottle = 0;    // sd of the paper's slow variation, levels
  double strength = 1;  // the ink's coverage varies from strength to 1 (pencil, ballpoint)
  int specks = 0;       // dark specks of 1 to speckSize px a side, not in the truth
  int speckSize = 3;
  std::function<double(int, int)> light = [](int, int) { return 1.0; };
  std::string parameters;  // what was drawn, as printed
};

// Draws each kind's parameters from its range.
class Draw {
 public:
  explicit Draw(unsigned seed) : rng_(seed) {}
  double operator()(const char* what, double low, double high) {
    const double v = std::uniform_real_distribution<double>(low, high)(rng_);
    char text[64];
    std::snprintf(text, sizeof text, " %s %.3g", what, v);
    said_ += text;
    return v;
  }
  // A whole number from low to high (the floor of a draw), printed as such.
  int whole(const char* what, int low, int high) {
    const int n = static_cast<int>(std::uniform_real_distribution<double>(low, high)(rng_));
    said_ += std::string(" ") + what + " " + std::to_string(n);
    return n;
  }
  std::string said() { return std::exchange(said_, {}); }

 private:
  std::mt19937 rng_;
  std::string said_;
};

std::vector<ScanKind> kinds(unsigned seed) {
  Draw draw(seed * 7919u + 13u);
  std::vector<ScanKind> k(5);
  {
    ScanKind& a = k[0];
    a.name = "a_yellowed";
    const double yellow = draw("yellow", 0.7, 1.3);
    a.paper = {242, 232, 242 - 46 * yellow};
    a.ink = {40, 62, draw("blue", 140, 180)};
    a.strength = draw("strength", 0.75, 0.9);
    a.blurSigma = draw("blur", 0.5, 0.8);
    a.noise = draw("noise", 2, 4);
    a.mottle = draw("mottle", 1, 3);
    const double corners = draw("corners", 0.15, 0.3) / 2;
    a.light = [corners](int x, int y) {
      const double u = (x - kWidth / 2.0) / (kWidth / 2.0);
      const double v = (y - kHeight / 2.0) / (kHeight / 2.0);
      return 1 - corners * (u * u + v * v);
    };
    draw.whole("quality", 60, 85);  // the script's JPEG quality
    a.parameters = draw.said();
  }
  {
    ScanKind& b = k[1];
    b.name = "b_diazo";
    const double pale = draw("paper", -10, 8);
    b.paper = {188 + pale, 208 + pale, 236 + pale / 2};
    const double dark = draw("ink", -8, 12);
    b.ink = {34 + dark, 48 + dark, 128 + 2 * dark};
    b.blurSigma = draw("blur", 0.6, 0.9);
    b.noise = draw("noise", 3, 5);
    b.mottle = draw("mottle", 3, 6);
    b.parameters = draw.said();
  }
  {
    ScanKind& c = k[2];
    c.name = "c_pencil";
    c.gray = true;
    const double paper = draw("paper", 220, 232);
    c.paper = {paper, paper, paper};
    const double lead = draw("lead", 140, 160);
    c.ink = {lead, lead, lead};
    c.strength = draw("strength", 0.65, 0.8);
    c.blurSigma = draw("blur", 0.8, 1.1);
    c.noise = draw("noise", 3, 5);
    c.mottle = draw("mottle", 2, 4);
    c.specks = draw.whole("specks", 100, 400);
    c.parameters = draw.said();
  }
  {
    ScanKind& d = k[3];
    d.name = "d_photocopy";
    d.gray = true;
    const double gray = draw("paper", 196, 216);
    d.paper = {gray, gray, gray};
    const double toner = draw("toner", 20, 40);
    d.ink = {toner, toner, toner};
    d.blurSigma = draw("blur", 0.7, 1.0);
    d.noise = draw("noise", 5, 7);
    d.mottle = draw("mottle", 2, 4);
    d.specks = draw.whole("specks", 1500, 5000);
    d.speckSize = 4;
    const double lid = draw("lid", 30, 60), depth = draw("depth", 0.5, 0.7), soft = draw("soft", 2, 4);
    // A dark band on the left, its inner side soft.
    d.light = [lid, depth, soft](int x, int) { return 1 - depth / (1 + std::exp((x - lid) / soft)); };
    d.parameters = draw.said();
  }
  {
    ScanKind& e = k[4];
    e.name = "e_phone";
    e.paper = {252, 248, 242};
    e.ink = {45, 45, 52};
    e.blurSigma = draw("blur", 0.9, 1.2);
    e.noise = draw("noise", 4, 6);
    e.mottle = 2;
    const double fall = draw("fall", 80, 115) / 255;
    const double cx = draw("shadow_x", 800, 3500), cy = draw("shadow_y", 800, 2700);
    const double rx = draw("shadow_w", 400, 900), ry = draw("shadow_h", 300, 700);
    const double shade = draw("shadow", 0.25, 0.4), edge = draw("shadow_edge", 5, 10);
    e.light = [=](int x, int y) {
      const double dx = (x - cx) / rx, dy = (y - cy) / ry;
      return (1 - fall * x / (kWidth - 1)) *
             (1 - shade / (1 + std::exp((std::sqrt(dx * dx + dy * dy) - 1) * edge)));
    };
    e.parameters = draw.said();
  }
  return k;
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

void makeScan(const std::string& stem, const BitSheet& truth, const ScanKind& kind, unsigned seed) {
  std::vector<float> cover(static_cast<std::size_t>(kWidth) * kHeight);
  std::mt19937 rng((std::hash<std::string>{}(kind.name) ^ (seed * 2654435761u)) & 0xffffffff);
  std::uniform_real_distribution<float> strength(static_cast<float>(kind.strength), 1.0f);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (truth.get(x, y)) cover[std::size_t(y) * kWidth + x] = strength(rng);
  for (int s = 0; s < kind.specks; ++s) {
    const int x = static_cast<int>(rng() % kWidth), y = static_cast<int>(rng() % kHeight);
    const int size = 1 + static_cast<int>(rng() % static_cast<unsigned>(kind.speckSize));
    for (int v = y; v < std::min(kHeight, y + size); ++v)
      for (int u = x; u < std::min(kWidth, x + size); ++u)
        if (rng() % 4 != 0) cover[std::size_t(v) * kWidth + u] = 1.0f;
  }
  blur(cover, kind.blurSigma);
  double phase[6];
  for (double& ph : phase) ph = std::uniform_real_distribution<double>(0, 2 * kPi)(rng);
  std::normal_distribution<double> noise(0, kind.noise);
  const int channels = kind.gray ? 1 : 3;
  const std::string path = stem + "-" + kind.name + (kind.gray ? ".pgm" : ".ppm");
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

int make(const std::string& dir, const std::string& drawing, unsigned seed) {
  const auto primitives = rl::bench::drawingPrimitives(drawing);
  if (primitives.empty()) {
    std::fprintf(stderr, "%s: no such drawing\n", drawing.c_str());
    return 2;
  }
  const BitSheet truth = rl::testing::renderSheet(kWidth, kHeight, primitives);
  std::printf("%s: %d x %d, ink %.2f %%\n", drawing.c_str(), kWidth, kHeight,
              100.0 * double(truth.inkCount()) / (double(kWidth) * kHeight));
  writePbm(
      dir + "/" + drawing + ".pbm", [&](int x, int y) { return truth.get(x, y); }, kWidth, kHeight);
  const std::string stem = dir + "/" + drawing + "-" + std::to_string(seed);
  FILE* params = std::fopen((stem + ".params").c_str(), "w");
  // Each drawing its own parameters for a seed.
  for (const ScanKind& kind : kinds(seed ^ static_cast<unsigned>(std::hash<std::string>{}(drawing)))) {
    makeScan(stem, truth, kind, seed);
    std::fprintf(params, "%s%s\n", kind.name.c_str(), kind.parameters.c_str());
    std::printf("  %s%s\n", kind.name.c_str(), kind.parameters.c_str());
  }
  std::fclose(params);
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
         const std::string& specks, const char* diffPath) {
  const auto white = rl::parseWhiteRule(QString::fromStdString(text));
  if (!white) {
    std::fprintf(stderr, "%s: no such rule\n", text.c_str());
    return 2;
  }
  const auto speckSize = rl::parseSpeckSize(QString::fromStdString(specks));
  if (!speckSize) {
    std::fprintf(stderr, "%s: no speck size\n", specks.c_str());
    return 2;
  }
  const Bitmap truth = readPbm(truthPath);
  rl::ReadingOptions reading;
  reading.white = *white;
  reading.speckSize = *speckSize;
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
  if (reading.speckSize == rl::kSpeckSizeFromSheet)
    std::printf("  specks from the sheet: size %d, gap %d, stroke width %d\n", pipeline.specks.size,
                pipeline.specks.gap, pipeline.specks.strokeWidth);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "make" && argc == 5) return make(argv[2], argv[3], static_cast<unsigned>(std::stoul(argv[4])));
  if (what == "score" && argc == 4) return score(argv[2], argv[3]);
  if (what == "rule" && argc >= 5 && argc <= 7)
    return rule(argv[2], argv[3], argv[4], argc >= 6 ? argv[5] : "0", argc == 7 ? argv[6] : nullptr);
  std::fprintf(
      stderr,
      "usage: ink_scans make DIR DRAWING SEED | score TRUTH.pbm BITMAP.pbm | rule TRUTH.pbm IMAGE RULE "
      "[SPECKS [DIFF.ppm]]\n");
  return 2;
}
