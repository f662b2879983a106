// Writes a synthetic colour A0 drawing on white paper, row by row (it never
// holds the image): a blue grid, red circles, black diagonals and
// text-like strokes, about 6 % ink. Deterministic.
//   make_a0_colour DIR DPI [ppm]
// writes DIR/a0_colour_DPI.png (and DIR/a0_colour_DPI.ppm with "ppm", the
// same pixels for potrace). A0 is 841 × 1189 mm: 9933 × 14043 at 300 dpi.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Colour {
  unsigned char r, g, b;
};

constexpr Colour kPaper{255, 255, 255};
constexpr Colour kBlue{30, 60, 200};
constexpr Colour kRed{200, 30, 30};
constexpr Colour kBlack{20, 20, 20};

// The drawing at a scale of s pixels per 300-dpi pixel.
Colour pixel(int x, int y, double s) {
  const double u = x / s;
  const double v = y / s;
  const double grid = 400;
  if (std::fmod(u, grid) < 3 || std::fmod(v, grid) < 3) return kBlue;
  const double cx = std::floor(u / 900) * 900 + 450;
  const double cy = std::floor(v / 900) * 900 + 450;
  const double r = std::hypot(u - cx, v - cy);
  if (std::fabs(r - 300) < 2.5) return kRed;
  if (std::fabs(std::fmod(u + 0.7 * v, 1500)) < 2) return kBlack;
  // Text-like strokes: short bars in bands.
  if (std::fmod(v, 1200) > 1000 && std::fmod(v, 40) < 22) {
    const int col = static_cast<int>(u / 14);
    if ((col * 2654435761u >> 7) % 3 != 0 && std::fmod(u, 14) < 3) return kBlack;
  }
  return kPaper;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR DPI [ppm]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const int dpi = std::atoi(argv[2]);
  const bool ppm = argc > 3 && std::string(argv[3]) == "ppm";
  const int width = static_cast<int>(std::lround(841 / 25.4 * dpi));
  const int height = static_cast<int>(std::lround(1189 / 25.4 * dpi));
  const double scale = dpi / 300.0;
  const std::string base = dir + "/a0_colour_" + std::to_string(dpi);

  FILE* out = std::fopen((base + ".png").c_str(), "wb");
  FILE* portable = ppm ? std::fopen((base + ".ppm").c_str(), "wb") : nullptr;
  if (!out || (ppm && !portable)) {
    std::perror("open");
    return 1;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) return 1;
  png_init_io(png, out);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const auto ppmResolution = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
  png_set_pHYs(png, info, ppmResolution, ppmResolution, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  if (portable) std::fprintf(portable, "P6\n%d %d\n255\n", width, height);

  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Colour c = pixel(x, y, scale);
      row[3 * x] = c.r;
      row[3 * x + 1] = c.g;
      row[3 * x + 2] = c.b;
    }
    png_write_row(png, row.data());
    if (portable) std::fwrite(row.data(), 1, row.size(), portable);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
  if (portable) std::fclose(portable);
  std::printf("%s.png %d x %d\n", base.c_str(), width, height);
  return 0;
}
