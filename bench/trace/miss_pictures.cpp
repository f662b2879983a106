#include "bench/trace/miss_pictures.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "bench/trace/curve_samples.h"

namespace rl::bench {
namespace {

// Around the primitive; a picture side of at most this many pixels, small
// cases drawn up to this many times larger.
constexpr double kMargin = 40;
constexpr int kMostSide = 480;
constexpr int kMostZoom = 4;
// The nearest ends of two entities on one primitive, drawn apart this many
// px around, this many times larger.
constexpr double kGapSide = 40;
constexpr double kGapZoom = 8;

struct View {
  double left = 0, top = 0, zoom = 1;
  int width = 0, height = 0;
  QPoint at(Vec2 p, int offset) const {
    return {offset + static_cast<int>(std::floor((p.x - left) * zoom)),
            static_cast<int>(std::floor((p.y - top) * zoom))};
  }
};

View viewOf(const Polylines& curve) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const auto& part : curve)
    for (const Vec2 p : part) {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
  View v;
  v.left = x0 - kMargin;
  v.top = y0 - kMargin;
  const double side = std::max(x1 - x0, y1 - y0) + 2 * kMargin;
  v.zoom = std::min<double>(kMostZoom, kMostSide / side);
  v.width = static_cast<int>(std::ceil((x1 - x0 + 2 * kMargin) * v.zoom));
  v.height = static_cast<int>(std::ceil((y1 - y0 + 2 * kMargin) * v.zoom));
  return v;
}

void plot(QImage& image, QPoint p, QColor colour, int radius = 0) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (image.rect().contains(p + QPoint(dx, dy))) image.setPixelColor(p + QPoint(dx, dy), colour);
}

void drawCurve(QImage& image, const View& v, int offset, const Polylines& curve, QColor colour) {
  for (const auto& part : curve)
    for (const Vec2 p : part) {
      const QPoint q = v.at(p, offset);
      if (q.x() >= offset && q.x() < offset + v.width) plot(image, q, colour);
    }
}

QColor kindColour(const Entity& e) {
  static const QColor kColours[] = {QColor(0, 90, 220), QColor(220, 30, 30), QColor(0, 160, 60),
                                    QColor(160, 50, 180), QColor(240, 130, 0)};
  return kColours[e.index()];
}

// The ink under both halves, lighter under the entities.
void drawInk(QImage& image, const View& v, const testing::BitSheet& ink) {
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x) {
      const int sx = static_cast<int>(std::floor(v.left + (x + 0.5) / v.zoom));
      const int sy = static_cast<int>(std::floor(v.top + (y + 0.5) / v.zoom));
      if (!ink.get(sx, sy)) continue;
      image.setPixelColor(x, y, QColor(150, 150, 150));
      image.setPixelColor(v.width + 2 + x, y, QColor(215, 215, 215));
    }
}

// The ends of an entity's parts.
std::vector<Vec2> endsOf(const Polylines& parts) {
  std::vector<Vec2> ends;
  for (const auto& part : parts)
    if (!part.empty()) ends.insert(ends.end(), {part.front(), part.back()});
  return ends;
}

// Where two of the entities on a primitive end nearest one another (a gap
// not bridged), when two or more lie on it.
std::optional<Vec2> nearestGap(const std::vector<int>& on, const std::vector<Polylines>& traced) {
  std::optional<Vec2> best;
  double nearest = INFINITY;
  for (std::size_t a = 0; a < on.size(); ++a)
    for (std::size_t b = a + 1; b < on.size(); ++b)
      for (const Vec2 p : endsOf(traced[on[a]]))
        for (const Vec2 q : endsOf(traced[on[b]]))
          if (std::hypot(p.x - q.x, p.y - q.y) < nearest) {
            nearest = std::hypot(p.x - q.x, p.y - q.y);
            best = Vec2{(p.x + q.x) / 2, (p.y + q.y) / 2};
          }
  return best;
}

View viewAround(Vec2 centre) {
  View v;
  v.left = centre.x - kGapSide / 2;
  v.top = centre.y - kGapSide / 2;
  v.zoom = kGapZoom;
  v.width = v.height = static_cast<int>(kGapSide * kGapZoom);
  return v;
}

QImage picture(const View& v, const TestSheet& sheet, const Miss& miss, const testing::BitSheet& ink,
               const std::vector<Entity>& entities, const std::vector<Polylines>& traced) {
  QImage image(2 * v.width + 2, v.height, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 0; y < v.height; ++y)
    plot(image, {v.width, y}, Qt::black), plot(image, {v.width + 1, y}, Qt::black);
  drawInk(image, v, ink);
  for (std::size_t i = 0; i < sheet.drawn.size(); ++i)
    if (static_cast<int>(i) != miss.primitive)
      drawCurve(image, v, 0, sampleShape(sheet.drawn[i].primitive.shape), QColor(0, 150, 0));
  drawCurve(image, v, 0, sampleShape(sheet.drawn[miss.primitive].primitive.shape), QColor(230, 0, 0));
  for (std::size_t j = 0; j < entities.size(); ++j) {
    const bool on =
        std::find(miss.entities.begin(), miss.entities.end(), static_cast<int>(j)) != miss.entities.end();
    drawCurve(image, v, v.width + 2, traced[j], on ? kindColour(entities[j]) : QColor(90, 90, 90));
    if (const auto* p = std::get_if<PolylineEntity>(&entities[j]))
      for (const PolylineVertex& vertex : p->vertices)
        plot(image, v.at(vertex.at, v.width + 2), Qt::black, 1);
  }
  return image;
}

}  // namespace

int writeMissPictures(const std::string& dir, const std::string& prefix, const TestSheet& sheet,
                      const std::function<std::string(int)>& partOf, const testing::BitSheet& ink,
                      const std::vector<Entity>& entities, const Figures& figures) {
  const std::string listPath = dir + "/misses.txt";
  std::FILE* list = std::fopen(listPath.c_str(), "a");
  if (!list) throw std::runtime_error(listPath + ": cannot be written");
  std::vector<Polylines> traced;
  for (const Entity& e : entities) traced.push_back(sampleEntity(e));
  const auto save = [&](const QImage& image, const std::string& name) {
    if (image.save(QString::fromStdString(dir + "/" + name))) return;
    std::fclose(list);
    throw std::runtime_error(dir + "/" + name + ": cannot be written");
  };
  int written = 0;
  for (const Miss& miss : figures.misses) {
    const std::string name =
        prefix + "_" + std::to_string(written) + "_" + kindName(sheet.drawn[miss.primitive].kind);
    const View whole = viewOf(sampleShape(sheet.drawn[miss.primitive].primitive.shape));
    save(picture(whole, sheet, miss, ink, entities, traced), name + ".png");
    if (const auto gap = nearestGap(miss.entities, traced))
      save(picture(viewAround(*gap), sheet, miss, ink, entities, traced), name + "_gap.png");
    std::fprintf(list, "%s.png\t%s\t%s\n", name.c_str(), partOf(miss.primitive).c_str(), miss.why.c_str());
    ++written;
  }
  if (std::fclose(list) != 0) throw std::runtime_error(listPath + ": cannot be written");
  return written;
}

}  // namespace rl::bench
