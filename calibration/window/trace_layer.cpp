#include "calibration/window/trace_layer.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

namespace rl {
namespace {

constexpr int kCell = 128;       // image pixels a grid cell is wide and high
constexpr int kMaxCells = 1024;  // a shape reaching more is kept apart

// Whole numbers are pixel centres, so the half shifts to pixel edges: 127.4 falls in cell 0 and
// 127.5 in cell 1. Clamping before the cast puts anything outside the image into an edge cell and
// keeps huge values out of the int conversion. cells must be at least 1.
int cellOf(double pixel, int cells) {
  const double cell = std::floor((pixel + 0.5) / kCell);
  return static_cast<int>(std::clamp(cell, 0.0, static_cast<double>(cells - 1)));
}

// Bits 2i and 2i + 1 of w as bit i of the result (the low 32 bits).
std::uint64_t pairBits(std::uint64_t w) {
  // Each step ORs or closes up neighbouring groups, doubling their size. With w = 1001 in binary,
  // the pairs 01 and 10 both hold a bit, so the result is 11.
  std::uint64_t x = (w | (w >> 1)) & 0x5555555555555555ULL;
  x = (x | (x >> 1)) & 0x3333333333333333ULL;
  x = (x | (x >> 2)) & 0x0f0f0f0f0f0f0f0fULL;
  x = (x | (x >> 4)) & 0x00ff00ff00ff00ffULL;
  x = (x | (x >> 8)) & 0x0000ffff0000ffffULL;
  return (x | (x >> 16)) & 0x00000000ffffffffULL;
}

// Sets every pixel the segment from a to b passes through (pixel (c, r)
// spanning [c, c + 1) × [r, r + 1)), walking from cell to cell.
void markSegment(TraceBits& bits, QPointF a, QPointF b) {
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  double x = std::floor(a.x()), y = std::floor(a.y());
  const int stepX = dx > 0 ? 1 : -1, stepY = dy > 0 ? 1 : -1;
  const double inf = std::numeric_limits<double>::infinity();
  // Measured along the segment as 0 to 1, deltaX is the share needed to cross one pixel and nextX
  // the share at which the next vertical edge is met. From (0.25, 0.5) to (2.5, 0.5), deltaX is
  // 0.444 and nextX starts at 0.333. A direction without movement gets infinity and is never
  // stepped.
  const double deltaX = dx != 0 ? 1.0 / std::abs(dx) : inf, deltaY = dy != 0 ? 1.0 / std::abs(dy) : inf;
  double nextX = dx != 0 ? (stepX > 0 ? x + 1 - a.x() : a.x() - x) * deltaX : inf;
  double nextY = dy != 0 ? (stepY > 0 ? y + 1 - a.y() : a.y() - y) * deltaY : inf;
  // Cells crossed, bounded so that a wild coordinate cannot hold the thread.
  const double cells = std::abs(std::floor(b.x()) - x) + std::abs(std::floor(b.y()) - y);
  // The count is the number of edges between the two end pixels, so the walk stops by count and
  // not by comparing rounded sums.
  const long steps = static_cast<long>(std::min(cells, 1e7));
  bits.setInside(x, y);
  for (long i = 0; i < steps; ++i) {
    if (nextX < nextY) {
      x += stepX;
      nextX += deltaX;
    } else {
      y += stepY;
      nextY += deltaY;
    }
    bits.setInside(x, y);
  }
}

}  // namespace

TraceBits::TraceBits(int w, int h)
    : width(w), height(h), words((w + 63) / 64), data(static_cast<std::size_t>(words * h), 0) {}

// Checks no range: c and r must lie inside the picture.
bool TraceBits::test(int c, int r) const {
  return (data[static_cast<std::size_t>(r * words + c / 64)] >> (c % 64)) & 1U;
}

void TraceBits::setInside(double c, double r) {
  // The comparison is made on the doubles, before any cast, so points far outside are dropped
  // instead of overflowing. It also keeps the unused bits after the last column at zero.
  if (c < 0 || r < 0 || c >= width || r >= height) return;
  const auto x = static_cast<std::int64_t>(c);
  data[static_cast<std::size_t>(static_cast<std::int64_t>(r) * words + x / 64)] |= std::uint64_t{1}
                                                                                   << (x % 64);
}

TraceLayer::TraceLayer(std::vector<TracedShape> shapes, int width, int height, std::vector<TracedText> texts)
    : shapes_(std::move(shapes)),
      texts_(std::move(texts)),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)) {
  index();
  rasterise();
}

void TraceLayer::index() {
  columns_ = (width_ + kCell - 1) / kCell;
  rows_ = (height_ + kCell - 1) / kCell;
  cells_.assign(static_cast<std::size_t>(columns_) * rows_, {});
  for (std::size_t i = 0; i < shapes_.size(); ++i) {
    const QRectF& b = shapes_[i].bounds;
    // The bounds are widened by a pixel on each side, so a shape touching a cell's border is
    // listed in the neighbouring cell too.
    const int c0 = cellOf(b.left() - 1, columns_), c1 = cellOf(b.right() + 1, columns_);
    const int r0 = cellOf(b.top() - 1, rows_), r1 = cellOf(b.bottom() + 1, rows_);
    // A shape spanning 40 × 40 cells would need 1600 entries, so it goes to large_ once; one of 32
    // × 32 cells, exactly 1024, is still listed.
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > kMaxCells) {
      large_.push_back(static_cast<int>(i));
      continue;
    }
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        cells_[static_cast<std::size_t>(r) * columns_ + c].push_back(static_cast<int>(i));
  }
}

void TraceLayer::rasterise() {
  TraceBits first((width_ + 1) / 2, (height_ + 1) / 2);
  // In the first level's pixels, a pixel centre x of the image lies at (x + 0.5) / 2.
  const auto level = [](QPointF p) { return QPointF((p.x() + 0.5) / 2.0, (p.y() + 0.5) / 2.0); };
  for (const TracedShape& shape : shapes_) {
    if (shape.outline.empty()) continue;
    const QPointF start = level(shape.outline.front());
    // An outline of one vertex has no segments, so its start is marked by itself.
    markSegment(first, start, start);
    for (std::size_t i = 1; i < shape.outline.size(); ++i)
      markSegment(first, level(shape.outline[i - 1]), level(shape.outline[i]));
  }
  levels_.push_back(std::move(first));
  // Sizes round up, so an odd last column or row is kept. An image of 1000 × 600 gives 500 × 300,
  // 250 × 150 and so on to 1 × 1, ten levels in all.
  while (levels_.back().width > 1 || levels_.back().height > 1) {
    const TraceBits& below = levels_.back();
    TraceBits next((below.width + 1) / 2, (below.height + 1) / 2);
    for (int r = 0; r < next.height; ++r) {
      const std::uint64_t* top = below.data.data() + 2 * r * below.words;
      // With an odd height the last row has no partner and is combined with itself.
      const std::uint64_t* bottom = 2 * r + 1 < below.height ? top + below.words : top;
      std::uint64_t* out = next.data.data() + r * next.words;
      // Two words of the lower level shrink to 32 bits each and fill one word here, the even one
      // in the low half and the odd one in the high half.
      for (std::int64_t w = 0; w < below.words; ++w)
        out[w / 2] |= pairBits(top[w] | bottom[w]) << (32 * (w % 2));
    }
    levels_.push_back(std::move(next));
  }
}

bool TraceLayer::covers(int k, int c, int r) const {
  return levels_[static_cast<std::size_t>(k - 1)].test(c, r);
}

std::vector<int> TraceLayer::shapesIn(double x0, double y0, double x1, double y1) const {
  std::vector<int> found = large_;
  // This must come before cellOf(): a default-constructed layer has no cells, and the clamp would
  // get an upper bound of -1.
  if (shapes_.empty()) return found;
  // A shape is listed in each cell it reaches, so the flags keep it from being returned twice.
  std::vector<bool> seen(shapes_.size());
  for (int i : large_) seen[static_cast<std::size_t>(i)] = true;
  const int c0 = cellOf(x0, columns_), c1 = cellOf(x1, columns_);
  const int r0 = cellOf(y0, rows_), r1 = cellOf(y1, rows_);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      for (int i : cells_[static_cast<std::size_t>(r) * columns_ + c])
        if (!seen[static_cast<std::size_t>(i)]) {
          seen[static_cast<std::size_t>(i)] = true;
          found.push_back(i);
        }
  // Ascending order restores the order of the trace, whichever cells the shapes came from. pick()
  // depends on it for ties.
  std::sort(found.begin(), found.end());
  return found;
}

int TraceLayer::pick(QPointF p, double tolerance) const {
  int best = -1;
  double bestDistance = tolerance;
  for (int i : shapesIn(p.x() - tolerance, p.y() - tolerance, p.x() + tolerance, p.y() + tolerance)) {
    const TracedShape& shape = shapes_[static_cast<std::size_t>(i)];
    // A cheap test before the walk along the outline. The widening also gives the flat bounds of a
    // level line or a point some area.
    if (!shape.bounds.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(p)) continue;
    const double d = distanceToShape(shape, p);
    // Equality counts, so a shape exactly at the tolerance is found, and of two equally near the
    // one later in the trace wins.
    if (d <= bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

int TraceLayer::pickText(QPointF p, double tolerance) const {
  int best = -1;
  double bestDistance = tolerance;
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    const TracedText& text = texts_[i];
    if (!text.bounds.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(p)) continue;
    const double d = distanceToText(text, p);
    if (d <= bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

void TraceLayer::draw(QPainter& painter, const ImagePlacement& placement, const IKRect& rect) const {
  const double scale = static_cast<double>(placement.scale);
  if (!shapes_.empty()) {
    if (scale >= 2.0) {
      const int k = std::min(levels(), static_cast<int>(std::floor(std::log2(scale))));
      drawLevel(painter, placement, rect, k);
    } else {
      drawShapes(painter, placement, rect);
    }
  }
  if (!texts_.empty()) drawTexts(painter, placement, rect);
}

namespace {

QRectF clipOf(const QPainter& painter) {
  return painter.hasClipping() ? painter.clipBoundingRect()
                               : QRectF(painter.viewport()).adjusted(-1, -1, 1, 1);
}

}  // namespace

void TraceLayer::drawShapes(QPainter& painter, const ImagePlacement& placement, const IKRect& rect) const {
  const double scale = static_cast<double>(placement.scale);
  // Pixel (c, r)'s centre lies where the placement maps (c, r).
  const double dx = static_cast<double>(placement.offsetX);
  const double dy = static_cast<double>(placement.offsetY);
  const auto toView = [&](QPointF p) {
    return QPointF((p.x() + dx) / scale + rect.left, (p.y() + dy) / scale + rect.top);
  };
  const QRectF clip = clipOf(painter);
  const auto toImage = [&](QPointF v) {
    return QPointF((v.x() - rect.left) * scale - dx, (v.y() - rect.top) * scale - dy);
  };
  const QPointF from = toImage(clip.topLeft()), to = toImage(clip.bottomRight());
  // The lines of each colour, drawn colour by colour: layers' colours, or the pen's.
  const QColor penColour = painter.pen().color();
  std::map<QRgb, std::vector<QLineF>> linesOf;
  // Shapes smaller than a view pixel are set straight into a transparent
  // layer drawn once, and vertices nearer than half a pixel to the last one
  // drawn are passed over.
  const QRect pixels = clip.toAlignedRect();
  QImage dots(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  dots.fill(Qt::transparent);
  bool anyDot = false;
  for (int i : shapesIn(from.x() - 1, from.y() - 1, to.x() + 1, to.y() + 1)) {
    const TracedShape& shape = shapes_[static_cast<std::size_t>(i)];
    const QRectF bounds(toView(shape.bounds.topLeft()), toView(shape.bounds.bottomRight()));
    if (!bounds.adjusted(-1, -1, 1, 1).intersects(clip)) continue;
    const QRgb colour = layerColour(shape.colour, penColour).rgba();
    if (shape.outline.size() < 2 || (bounds.width() < 1.0 && bounds.height() < 1.0)) {
      const QPointF centre = bounds.center();
      const int x = static_cast<int>(std::floor(centre.x())) - pixels.left();
      const int y = static_cast<int>(std::floor(centre.y())) - pixels.top();
      if (x >= 0 && y >= 0 && x < pixels.width() && y < pixels.height()) {
        reinterpret_cast<QRgb*>(dots.scanLine(y))[x] = colour;
        anyDot = true;
      }
      continue;
    }
    std::vector<QLineF>& lines = linesOf[colour];
    QPointF last = toView(shape.outline.front());
    for (std::size_t j = 1; j < shape.outline.size(); ++j) {
      const QPointF next = toView(shape.outline[j]);
      const bool end = j + 1 == shape.outline.size();
      if (!end && std::fabs(next.x() - last.x()) < 0.5 && std::fabs(next.y() - last.y()) < 0.5) continue;
      lines.emplace_back(last, next);
      last = next;
    }
  }
  const QPen pen = painter.pen();
  for (const auto& [colour, lines] : linesOf) {
    QPen coloured = pen;
    coloured.setColor(QColor::fromRgba(colour));
    painter.setPen(coloured);
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
  }
  painter.setPen(pen);
  if (anyDot) painter.drawImage(pixels.topLeft(), dots);
}

void TraceLayer::drawTexts(QPainter& painter, const ImagePlacement& placement, const IKRect& rect) const {
  const double scale = static_cast<double>(placement.scale);
  const auto toView = [&](QPointF p) {
    return QPointF((p.x() + static_cast<double>(placement.offsetX)) / scale + rect.left,
                   (p.y() + static_cast<double>(placement.offsetY)) / scale + rect.top);
  };
  const QRectF clip = clipOf(painter);
  // Smaller than this in view pixels, a text could not be read: the box alone.
  constexpr double kLegibleHeight = 6.0;
  for (const TracedText& text : texts_) {
    const QRectF bounds(toView(text.bounds.topLeft()), toView(text.bounds.bottomRight()));
    if (!bounds.adjusted(-1, -1, 1, 1).intersects(clip)) continue;
    QPolygonF box;
    for (const QPointF& corner : text.box) box << toView(corner);
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(box);
    const double height = text.text.height / scale;
    if (height < kLegibleHeight) {
      painter.restore();
      continue;
    }
    QFont font = painter.font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(height))));
    painter.setFont(font);
    painter.translate(box[0]);
    painter.rotate(text.text.angle * 180.0 / std::numbers::pi);
    painter.drawText(QPointF(0, 0), QString::fromStdString(text.text.text));
    painter.restore();
  }
}

void TraceLayer::drawLevel(QPainter& painter, const ImagePlacement& placement, const IKRect& rect,
                           int k) const {
  const TraceBits& level = levels_[static_cast<std::size_t>(k - 1)];
  const double scale = static_cast<double>(placement.scale);
  const double unit = std::ldexp(1.0, k);
  const QRect pixels = clipOf(painter).toAlignedRect();
  if (pixels.isEmpty()) return;
  // The level pixels under view pixel v along one axis: the view pixel covers
  // image edges [(v − start) · scale − offset + ½, … + scale), pixel i
  // spanning the edges [i, i + 1).
  const auto span = [&](int v, int start, double offset, int size) {
    const double from = ((v - start) * scale - offset + 0.5) / unit;
    const double to = from + scale / unit;
    const int first = std::max(0, static_cast<int>(std::floor(from)));
    const int last = std::min(size - 1, static_cast<int>(std::ceil(to)) - 1);
    return std::pair<int, int>(first, last);
  };
  std::vector<std::pair<int, int>> columns;
  columns.reserve(static_cast<std::size_t>(pixels.width()));
  for (int x = pixels.left(); x <= pixels.right(); ++x)
    columns.push_back(span(x, rect.left, static_cast<double>(placement.offsetX), level.width));
  QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  const QRgb colour = painter.pen().color().rgba();
  std::vector<std::uint64_t> merged(static_cast<std::size_t>(level.words));
  bool any = false;
  for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
    const auto [r0, r1] = span(y, rect.top, static_cast<double>(placement.offsetY), level.height);
    if (r0 > r1) continue;
    std::fill(merged.begin(), merged.end(), 0);
    for (int r = r0; r <= r1; ++r)
      for (std::int64_t w = 0; w < level.words; ++w)
        merged[static_cast<std::size_t>(w)] |= level.data[static_cast<std::size_t>(r * level.words + w)];
    QRgb* out = reinterpret_cast<QRgb*>(layer.scanLine(y - pixels.top()));
    for (std::size_t i = 0; i < columns.size(); ++i)
      for (int c = columns[i].first; c <= columns[i].second; ++c)
        if ((merged[static_cast<std::size_t>(c / 64)] >> (c % 64)) & 1U) {
          out[i] = colour;
          any = true;
          break;
        }
  }
  if (any) painter.drawImage(pixels.topLeft(), layer);
}

}  // namespace rl
