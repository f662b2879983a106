// Writes the colour layers' bench sheets: known primitives in black, red and
// blue ink, crossing one another (which ink lies on top chosen at random),
// rendered exactly on white paper (clean.png) and as a scan (scan.png: paper
// yellowed and uneven, edges blended, noise, then JPEG-compressed as a
// scanner stores it and decoded again), with the truth (truth.txt: one
// primitive a line, "colour width kind parameters…" in pixels, y down).
//   colour_sheets DIR [SEED]
// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "tests/support/drawing_sheet.h"

namespace {

using rl::Vec2;
using rl::testing::Arc;
using rl::testing::Circle;
using rl::testing::Primitive;
using rl::testing::Segment;

constexpr int kWidth = 1800;
constexpr int kHeight = 1300;
constexpr double kPi = std::numbers::pi;

struct Ink {
  const char* name;
  unsigned char clean[3];
  unsigned char scanned[3];  // a real ink's, duller
};
constexpr Ink kInks[] = {{"BLACK", {0, 0, 0}, {38, 36, 40}},
                         {"RED", {220, 0, 0}, {190, 42, 45}},
                         {"BLUE", {0, 0, 220}, {40, 66, 178}}};

struct Drawn {
  Primitive primitive;
  int ink;
};

// Black frames the sheet in a grid; red circles and diagonals and blue arcs
// and slanted lines lie across it and across each other.
std::vector<Drawn> makeSheet(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<Drawn> drawn;
  const auto widthOf = [&](double a, double b) { return std::round(a + (b - a) * u(rng)); };
  for (int i = 0; i < 6; ++i) {
    const double y = 120 + i * 210 + 20 * u(rng);
    drawn.push_back({{Segment{{80, y}, {kWidth - 80.0, y}}, widthOf(2, 5)}, 0});
    const double x = 140 + i * 300 + 20 * u(rng);
    drawn.push_back({{Segment{{x, 80}, {x, kHeight - 80.0}}, widthOf(2, 5)}, 0});
  }
  for (int i = 0; i < 8; ++i) {
    const Vec2 c{200 + (kWidth - 400) * u(rng), 200 + (kHeight - 400) * u(rng)};
    drawn.push_back({{Circle{c, 50 + 120 * u(rng)}, widthOf(2, 6)}, 1});
  }
  for (int i = 0; i < 6; ++i) {
    const Vec2 a{100 + 600 * u(rng), 100 + (kHeight - 200) * u(rng)};
    const double t = 2 * kPi * u(rng), length = 300 + 700 * u(rng);
    Vec2 b{a.x + length * std::cos(t), a.y + length * std::sin(t)};
    b = {std::clamp(b.x, 60.0, kWidth - 60.0), std::clamp(b.y, 60.0, kHeight - 60.0)};
    drawn.push_back({{Segment{a, b}, widthOf(2, 5)}, i % 2 ? 1 : 2});
  }
  for (int i = 0; i < 8; ++i) {
    const Vec2 c{250 + (kWidth - 500) * u(rng), 250 + (kHeight - 500) * u(rng)};
    drawn.push_back({{Arc{c, 60 + 160 * u(rng), 2 * kPi * u(rng), 1.0 + 3.5 * u(rng)}, widthOf(2, 6)}, 2});
  }
  std::shuffle(drawn.begin(), drawn.end(), rng);
  return drawn;
}

bool writePng(const std::string& path, const std::vector<unsigned char>& rgb) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, out);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, 11811, 11811, PNG_RESOLUTION_METER);  // 300 dpi
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y)
    png_write_row(png, const_cast<unsigned char*>(rgb.data() + static_cast<std::size_t>(y) * kWidth * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(out) == 0;
}

// Compressed at a scanner's quality (4:2:0) and decoded again.
std::vector<unsigned char> throughJpeg(const std::vector<unsigned char>& rgb, int quality) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = kWidth;
  c.image_height = kHeight;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row =
        const_cast<unsigned char*>(rgb.data() + static_cast<std::size_t>(c.next_scanline) * kWidth * 3);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);

  jpeg_decompress_struct d{};
  d.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, buffer, size);
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  std::vector<unsigned char> out(rgb.size());
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out.data() + static_cast<std::size_t>(d.output_scanline) * kWidth * 3;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::free(buffer);
  return out;
}

void writeTruth(const std::string& path, const std::vector<Drawn>& drawn) {
  FILE* out = std::fopen(path.c_str(), "w");
  for (const Drawn& d : drawn) {
    std::fprintf(out, "%s %.0f ", kInks[d.ink].name, d.primitive.width);
    if (const auto* s = std::get_if<Segment>(&d.primitive.shape)) {
      std::fprintf(out, "segment %.3f %.3f %.3f %.3f\n", s->a.x, s->a.y, s->b.x, s->b.y);
    } else if (const auto* c = std::get_if<Circle>(&d.primitive.shape)) {
      std::fprintf(out, "circle %.3f %.3f %.3f\n", c->centre.x, c->centre.y, c->radius);
    } else if (const auto* a = std::get_if<Arc>(&d.primitive.shape)) {
      std::fprintf(out, "arc %.3f %.3f %.3f %.6f %.6f\n", a->centre.x, a->centre.y, a->radius, a->startAngle,
                   a->sweep);
    }
  }
  std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [SEED]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::mt19937 rng(argc > 2 ? std::atoi(argv[2]) : 32);
  const std::vector<Drawn> drawn = makeSheet(rng);

  // The ink on top of each pixel, exactly and at 3 × 3 samples a pixel (its coverage).
  constexpr int kSub = 3;
  const std::size_t n = static_cast<std::size_t>(kWidth) * kHeight;
  std::vector<unsigned char> clean(3 * n, 255);
  std::vector<float> cover(3 * n, 0.0f);  // per ink, the share of the pixel it covers on top
  for (const Drawn& d : drawn) {
    const rl::testing::BitSheet exact = rl::testing::renderSheet(kWidth, kHeight, {d.primitive});
    const rl::testing::BitSheet fine = rl::testing::renderSheet(
        kWidth * kSub, kHeight * kSub,
        {Primitive{std::visit(
                       [&](auto s) -> rl::testing::Shape {
                         using T = decltype(s);
                         const auto scale = [&](Vec2 p) {
                           return Vec2{(p.x + 0.5) * kSub - 0.5, (p.y + 0.5) * kSub - 0.5};
                         };
                         if constexpr (std::is_same_v<T, Segment>) return Segment{scale(s.a), scale(s.b)};
                         if constexpr (std::is_same_v<T, Circle>)
                           return Circle{scale(s.centre), s.radius * kSub};
                         if constexpr (std::is_same_v<T, Arc>)
                           return Arc{scale(s.centre), s.radius * kSub, s.startAngle, s.sweep};
                         return s;
                       },
                       d.primitive.shape),
                   d.primitive.width * kSub}});
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * kWidth + x;
        if (exact.get(x, y))
          for (int c = 0; c < 3; ++c) clean[3 * at + c] = kInks[d.ink].clean[c];
        int covered = 0;
        for (int j = 0; j < kSub; ++j)
          for (int i = 0; i < kSub; ++i) covered += fine.get(x * kSub + i, y * kSub + j);
        if (covered == 0) continue;
        const float share = covered / float(kSub * kSub);
        // What lies beneath shows through where this ink does not cover.
        for (int k = 0; k < 3; ++k) cover[3 * at + k] *= 1.0f - share;
        cover[3 * at + d.ink] += share;
      }
    }
  }
  std::vector<unsigned char> scan(3 * n);
  std::normal_distribution<float> noise(0.0f, 5.0f);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * kWidth + x;
      // Yellowed paper, darker towards one corner.
      const float shade = 1.0f - 0.06f * float(x + y) / float(kWidth + kHeight);
      const float paper[3] = {244 * shade, 234 * shade, 200 * shade};
      float left = 1.0f;
      float value[3] = {0, 0, 0};
      for (int k = 0; k < 3; ++k) {
        left -= cover[3 * at + k];
        for (int c = 0; c < 3; ++c) value[c] += cover[3 * at + k] * kInks[k].scanned[c];
      }
      for (int c = 0; c < 3; ++c)
        scan[3 * at + c] = static_cast<unsigned char>(
            std::clamp(value[c] + std::max(0.0f, left) * paper[c] + noise(rng), 0.0f, 255.0f));
    }
  }
  scan = throughJpeg(scan, 75);
  if (!writePng(dir + "/clean.png", clean) || !writePng(dir + "/scan.png", scan)) {
    std::perror("write");
    return 1;
  }
  writeTruth(dir + "/truth.txt", drawn);
  std::printf("%zu primitives on %d x %d\n", drawn.size(), kWidth, kHeight);
  return 0;
}
