#include "bench/bilevel_sheet.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace rl::bench {

BilevelSheet::BilevelSheet(int width, int height)
    : width_(width),
      height_(height),
      stride_((width + 7) / 8),
      bits_(static_cast<std::size_t>(stride_) * height, 0) {}

void BilevelSheet::set(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  bits_[static_cast<std::size_t>(y) * stride_ + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
}

void BilevelSheet::clear(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  bits_[static_cast<std::size_t>(y) * stride_ + x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
}

void BilevelSheet::disc(double cx, double cy, double r) {
  for (int y = int(cy - r); y <= int(cy + r); ++y)
    for (int x = int(cx - r); x <= int(cx + r); ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) set(x, y);
}

void BilevelSheet::rect(int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) set(x, y);
}

void BilevelSheet::line(double x0, double y0, double x1, double y1, double width) {
  const double length = std::hypot(x1 - x0, y1 - y0);
  const int steps = std::max(1, int(length));
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    const double x = x0 + t * (x1 - x0);
    const double y = y0 + t * (y1 - y0);
    if (width <= 1.5)
      set(int(x), int(y));
    else
      disc(x, y, width / 2);
  }
}

void BilevelSheet::arc(double cx, double cy, double r, double a0, double a1, double width) {
  const int steps = std::max(16, int((a1 - a0) * r));
  for (int i = 0; i <= steps; ++i) {
    const double a = a0 + (a1 - a0) * i / steps;
    if (width <= 1.5)
      set(int(cx + r * std::cos(a)), int(cy + r * std::sin(a)));
    else
      disc(cx + r * std::cos(a), cy + r * std::sin(a), width / 2);
  }
}

void BilevelSheet::circle(double cx, double cy, double r, double width) {
  const int steps = std::max(16, int(2 * M_PI * r));
  for (int i = 0; i < steps; ++i) {
    const double a = 2 * M_PI * i / steps;
    if (width <= 1.5)
      set(int(cx + r * std::cos(a)), int(cy + r * std::sin(a)));
    else
      disc(cx + r * std::cos(a), cy + r * std::sin(a), width / 2);
  }
}

double BilevelSheet::inkShare() const {
  std::uint64_t ink = 0;
  for (std::uint8_t b : bits_) ink += static_cast<unsigned>(__builtin_popcount(b));
  return double(ink) / (double(width_) * height_);
}

bool writeG4Tiff(const BilevelSheet& s, const std::string& path, float dpi) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(s.width()));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(s.height()));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 256u);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, dpi);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, dpi);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  bool ok = true;
  const std::size_t stride = static_cast<std::size_t>(s.width() + 7) / 8;
  std::vector<std::uint8_t> line(stride);
  for (int y = 0; y < s.height() && ok; ++y) {
    std::copy_n(s.row(y), stride, line.begin());
    ok = TIFFWriteScanline(tif, line.data(), static_cast<std::uint32_t>(y), 0) >= 0;
  }
  TIFFClose(tif);
  return ok;
}

bool writePbm(const BilevelSheet& s, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P4\n%d %d\n", s.width(), s.height());
  const std::size_t stride = static_cast<std::size_t>(s.width() + 7) / 8;
  bool ok = true;
  for (int y = 0; y < s.height() && ok; ++y) ok = std::fwrite(s.row(y), 1, stride, f) == stride;
  return std::fclose(f) == 0 && ok;
}

}  // namespace rl::bench
