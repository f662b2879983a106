#pragma once
// Sheets of known text for the text reader's tests: strings drawn with the
// fonts Debian ships (IPAGothic, DejaVu Sans) at a cap height, an angle and
// a baseline's left end, among lines, rendered black on white without
// smoothing, as a scan of clean drawing text is after the white rule.
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QString>
#include <vector>

#include "text/sheet_bits.h"

namespace rl::testing {

struct PlacedText {
  QString text;
  QString family = QStringLiteral("IPAGothic");
  double capHeight = 40;  // pixels
  double degrees = 0;     // clockwise on the sheet, as the pixel frame turns
  QPointF at;             // left end of the baseline
};

struct SheetDrawing {
  int width = 0;
  int height = 0;
  std::vector<PlacedText> texts;
  std::vector<QLineF> lines;
  double lineWidth = 4;
  bool smooth = false;  // antialiased, as a gray scan is before the white rule
};

QImage renderTextSheet(const SheetDrawing& drawing);
// How far the string runs along its baseline, in pixels.
double advanceOf(const PlacedText& text);
text::SheetBits bitsOf(const QImage& image);

}  // namespace rl::testing
