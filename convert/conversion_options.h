#pragma once
// What one conversion takes beyond the pixels: the reading options, and the
// transform that takes pixels into world units.
#include <cstdint>
#include <string>

#include "geometry/coefficients.h"
#include "geometry/transform.h"
#include "record/reading_options.h"

namespace rl {

// How text is read when ReadingOptions::readText asks for it.
struct TextOptions {
  std::string languages = "jpn+eng";  // Tesseract's names, joined by '+'
};

struct ConversionOptions {
  ReadingOptions reading;
  TextOptions text;
  // None: the pixels, their rows flipped.
  Transform transform = kNoTransform;
  // The centre-line trace's threads, the caller's included; the file is the
  // same on any number.
  int traceThreads = 1;
};

// Coefficients that give millimetres the right way up from whole dots per
// inch and the height in pixels: A = 25.4 / dpiX, F = −25.4 / dpiY,
// H = (height − 1) · 25.4 / dpiY, the others 0 (extended precision).
Coefficients millimetreCoefficients(double dpiX, double dpiY, std::int32_t height);
// Those coefficients as the bilinear transform (--mm, ミリ単位).
Transform millimetreTransform(double dpiX, double dpiY, std::int32_t height);

}  // namespace rl
