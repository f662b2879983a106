#pragma once
// Qt's own image readers as an independent reference for the decoders'
// tests: wherever Qt reads a file right, the decoders must give the same
// pixels. The program itself never decodes through Qt.
#include <QImage>
#include <QString>
#include <memory>

#include "imaging/kit/stored_image.h"

namespace rl {

// The colour of a colour-table entry over white.
Rgb rgbOverWhite(unsigned argb);

// Takes an image Qt decoded (consumed) in the compact stored form: bilevel
// stays 1 bit, gray and palette 8 bits, everything else 24-bit RGB, with
// alpha over white and 16-bit channels reduced; null when it is empty.
std::unique_ptr<StoredImage> compactImage(QImage decoded);

// The first image of a file as Qt reads it, compacted; null when Qt cannot.
// Turned upright as its orientation tag says when `upright`.
std::unique_ptr<StoredImage> loadImageFile(const QString& fileName, bool upright = false);

}  // namespace rl
