#include "tests/text/text_sheet.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

namespace rl::testing {

namespace {

// The font that draws the string at its cap height: capital H for Latin,
// the full height of a kanji for Japanese.
QFont fontOf(const PlacedText& t, bool smooth) {
  QFont font(t.family);
  font.setPixelSize(100);
  if (!smooth) font.setStyleStrategy(QFont::NoAntialias);
  const double cap =
      QFontMetricsF(font).tightBoundingRect(t.text.at(0).unicode() < 0x80 ? "H" : "田").height();
  font.setPixelSize(static_cast<int>(100 * t.capHeight / cap + 0.5));
  return font;
}

}  // namespace

double advanceOf(const PlacedText& text) {
  return QFontMetricsF(fontOf(text, false)).horizontalAdvance(text.text);
}

QImage renderTextSheet(const SheetDrawing& drawing) {
  QImage image(drawing.width, drawing.height, QImage::Format_Grayscale8);
  image.fill(255);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, drawing.smooth);
  painter.setRenderHint(QPainter::TextAntialiasing, drawing.smooth);
  painter.setPen(QPen(Qt::black, drawing.lineWidth, Qt::SolidLine, Qt::FlatCap));
  for (const QLineF& line : drawing.lines) painter.drawLine(line);
  for (const PlacedText& t : drawing.texts) {
    painter.save();
    painter.setFont(fontOf(t, drawing.smooth));
    painter.translate(t.at);
    painter.rotate(t.degrees);
    painter.drawText(QPointF(0, 0), t.text);
    painter.restore();
  }
  return image;
}

text::SheetBits bitsOf(const QImage& image) {
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  text::SheetBits bits(gray.width(), gray.height());
  for (int y = 0; y < gray.height(); ++y) {
    const uchar* row = gray.constScanLine(y);
    for (int x = 0; x < gray.width(); ++x)
      if (row[x] < 128) bits.set(x, y);
  }
  return bits;
}

}  // namespace rl::testing
