#pragma once
// A decoded image as the imaging layer keeps it: compact pixels in a QImage
// plus the colour table, already composited over white, that gives every
// stored value its colour.
#include <QImage>
#include <array>
#include <cstdint>
#include <memory>

#include "imaging/rgb.h"

namespace rl {

// How the pixels are stored.
enum class PixelLayout {
  BilevelMsb,  // QImage::Format_Mono: 1 bit, first pixel in the high bit
  BilevelLsb,  // QImage::Format_MonoLSB: 1 bit, first pixel in the low bit
  Byte,        // Format_Grayscale8 or Format_Indexed8: an index into palette
  Rgb24,       // Format_RGB888: r, g, b bytes
};

class ReducedLevels;

struct StoredImage {
  StoredImage();
  ~StoredImage();
  StoredImage(const StoredImage&) = delete;
  StoredImage& operator=(const StoredImage&) = delete;

  QImage pixels;
  PixelLayout layout = PixelLayout::Rgb24;
  // Colour of each stored value for the bilevel and byte layouts (a gray ramp
  // for Grayscale8); entries a file does not define are white.
  std::array<Rgb, 256> palette{};
  // True when every colour the image can show is a gray: its reduced levels
  // then keep one channel instead of three.
  bool grayOnly = false;
  std::int32_t dpiX = 72;
  std::int32_t dpiY = 72;
  // Area-reduced copies for zoomed-out drawing, made on first need.
  std::unique_ptr<ReducedLevels> reduced;

  int width() const { return pixels.width(); }
  int height() const { return pixels.height(); }
  std::int32_t bitsPerPixel() const;
};

// Colour of pixel (x, y); x and y must lie inside the image.
Rgb pixelAt(const StoredImage& image, int x, int y);

}  // namespace rl
