// The trace layer against plain references: zoomed out, the reduced bits
// must light every view pixel a shape passes through and no pixel farther
// than one from such a pixel; zoomed in, the grid must hand over every shape
// the view shows; picking must find what a search of every shape finds.
#include "calibration/window/trace_layer.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <cmath>
#include <numbers>
#include <random>

using namespace rl;

namespace {

constexpr int kWidth = 1500;
constexpr int kHeight = 1100;
const QColor kInk(255, 0, 200);

// Lines, circles, arcs and points scattered over the image, some past its
// edges, and one closed outline around the whole sheet (too large for the grid).
std::vector<TracedShape> scatteredShapes() {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> x(-20, kWidth + 20), y(-20, kHeight + 20), size(0.5, 300);
  std::vector<TracedShape> shapes;
  for (int i = 0; i < 400; ++i) {
    const Vec2 a{x(random), y(random)};
    switch (i % 4) {
      case 0:
        shapes.push_back(shapeOf(LineEntity{a, Vec2{a.x + size(random) - 150, a.y + size(random) - 150}, 1}));
        break;
      case 1:
        shapes.push_back(shapeOf(CircleEntity{a, size(random) / 4, 1}));
        break;
      case 2:
        shapes.push_back(shapeOf(ArcEntity{a, size(random) / 3, 0.3, 2.0, 1}));
        break;
      default:
        shapes.push_back(shapeOf(PointEntity{a, 1}));
    }
  }
  PolylineEntity frame;
  frame.closed = true;
  for (Vec2 at :
       {Vec2{3, 3}, Vec2{kWidth - 4.0, 3}, Vec2{kWidth - 4.0, kHeight - 4.0}, Vec2{3, kHeight - 4.0}})
    frame.vertices.push_back(PolylineVertex{at, 0});
  shapes.push_back(shapeOf(frame));
  return shapes;
}

// The view pixels whose squares the outlines pass through, found by walking
// each outline in steps of a hundredth of an image pixel; with a border of one
// pixel around the view, view pixel (x, y) at (x + 1, y + 1), since reduced
// the trace just past the view's edge shows in its edge pixels.
QImage referenceCoverage(const std::vector<TracedShape>& shapes, const ImagePlacement& p, const IKRect& rect,
                         QSize view) {
  QImage out(view + QSize(2, 2), QImage::Format_Grayscale8);
  out.fill(0);
  const double scale = static_cast<double>(p.scale);
  const auto put = [&](double ix, double iy) {
    const double vx = (ix + static_cast<double>(p.offsetX)) / scale + rect.left;
    const double vy = (iy + static_cast<double>(p.offsetY)) / scale + rect.top;
    const int c = static_cast<int>(std::floor(vx)) + 1, r = static_cast<int>(std::floor(vy)) + 1;
    // Only what lies on the image itself is drawn.
    if (ix < -0.5 || iy < -0.5 || ix >= kWidth - 0.5 || iy >= kHeight - 0.5) return;
    if (c >= 0 && r >= 0 && c < out.width() && r < out.height()) out.scanLine(r)[c] = 255;
  };
  for (const TracedShape& s : shapes) {
    put(s.outline.front().x(), s.outline.front().y());
    for (std::size_t i = 1; i < s.outline.size(); ++i) {
      const QPointF a = s.outline[i - 1], b = s.outline[i];
      const int n = static_cast<int>(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()) * 100)) + 1;
      for (int j = 0; j <= n; ++j) put(a.x() + (b.x() - a.x()) * j / n, a.y() + (b.y() - a.y()) * j / n);
    }
  }
  return out;
}

QImage drawn(const TraceLayer& layer, const ImagePlacement& p, const IKRect& rect, QSize view) {
  QImage out(view, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setPen(QPen(kInk, 0));
  layer.draw(painter, p, rect);
  return out;
}

bool lit(const QImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return false;
  return image.format() == QImage::Format_Grayscale8 ? image.scanLine(y)[x] != 0
                                                     : qAlpha(image.pixel(x, y)) != 0;
}

bool litNear(const QImage& image, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (lit(image, x + dx, y + dy)) return true;
  return false;
}

}  // namespace

class TraceLayerTest : public QObject {
  Q_OBJECT

 private slots:
  void zoomedOutCoversWhatTheShapesCover_data() {
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("side");
    // Scales of 2, about 3, 5.3, 16 and 150 image pixels a view pixel; shifted
    // views and one with the sheet partly outside it.
    QTest::newRow("two") << 0 << 0 << 750;
    QTest::newRow("three, shifted") << 7 << -40 << 500;
    QTest::newRow("five and a third") << 30 << 20 << 281;
    QTest::newRow("sixteen") << 100 << 180 << 94;
    QTest::newRow("whole sheet in ten pixels") << 50 << 50 << 10;
    QTest::newRow("sheet past the view") << -200 << -150 << 600;
  }
  void zoomedOutCoversWhatTheShapesCover() {
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, side);
    const std::vector<TracedShape> shapes = scatteredShapes();
    const TraceLayer layer(shapes, kWidth, kHeight);
    const IKRect rect{left, top, left + side, top + side};
    ImagePlacement p;
    QVERIFY(placeImage(kWidth, kHeight, rect, p));
    QVERIFY(p.scale >= 2);
    const QSize view(400, 400);
    const QImage want = referenceCoverage(shapes, p, rect, view);
    const QImage got = drawn(layer, p, rect, view);
    int missing = 0, stray = 0, shown = 0;
    for (int y = 0; y < view.height(); ++y)
      for (int x = 0; x < view.width(); ++x) {
        shown += lit(want, x + 1, y + 1);
        if (lit(want, x + 1, y + 1) && !lit(got, x, y)) ++missing;
        if (lit(got, x, y) && !litNear(want, x + 1, y + 1)) ++stray;
      }
    QVERIFY(shown > 0);
    QCOMPARE(missing, 0);
    QCOMPARE(stray, 0);
  }

  void zoomedInDrawsEveryShapeInView() {
    // Points and lines longer than a view pixel only, so that drawing them one
    // by one gives the same pixels.
    std::vector<TracedShape> shapes;
    for (const TracedShape& s : scatteredShapes())
      if ((std::holds_alternative<LineEntity>(s.entity) && s.bounds.width() + s.bounds.height() > 4) ||
          std::holds_alternative<PointEntity>(s.entity))
        shapes.push_back(s);
    const TraceLayer layer(shapes, kWidth, kHeight);
    for (const IKRect rect :
         {IKRect{-600, -900, 1400, 2000}, IKRect{0, 0, 1500, 1500}, IKRect{-3000, -2000, 6000, 7000}}) {
      ImagePlacement p;
      QVERIFY(placeImage(kWidth, kHeight, rect, p));
      QVERIFY(p.scale < 2);
      const QSize view(500, 400);
      QImage want(view, QImage::Format_ARGB32_Premultiplied);
      want.fill(Qt::transparent);
      {
        QPainter painter(&want);
        painter.setPen(QPen(kInk, 0));
        const double s = static_cast<double>(p.scale);
        const auto toView = [&](QPointF q) {
          return QPointF((q.x() + static_cast<double>(p.offsetX)) / s + rect.left,
                         (q.y() + static_cast<double>(p.offsetY)) / s + rect.top);
        };
        for (const TracedShape& shape : shapes) {
          if (shape.outline.size() == 1) {
            const QPointF at = toView(shape.outline.front());
            const int x = static_cast<int>(std::floor(at.x())), y = static_cast<int>(std::floor(at.y()));
            if (x >= 0 && y >= 0 && x < view.width() && y < view.height()) want.setPixel(x, y, kInk.rgba());
          } else {
            painter.drawLine(toView(shape.outline.front()), toView(shape.outline.back()));
          }
        }
      }
      const QImage got = drawn(layer, p, rect, view);
      QCOMPARE(got, want);
    }
  }

  void pickFindsWhatASearchOfEveryShapeFinds() {
    const std::vector<TracedShape> shapes = scatteredShapes();
    const TraceLayer layer(shapes, kWidth, kHeight);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(-30, kWidth + 30), y(-30, kHeight + 30);
    int found = 0;
    for (int i = 0; i < 2000; ++i) {
      const QPointF at(x(random), y(random));
      const double tolerance = i % 2 ? 3.0 : 40.0;
      int best = -1;
      double bestDistance = tolerance;
      for (std::size_t j = 0; j < shapes.size(); ++j) {
        const double d = distanceToShape(shapes[j], at);
        if (d <= bestDistance) {
          bestDistance = d;
          best = static_cast<int>(j);
        }
      }
      QCOMPARE(layer.pick(at, tolerance), best);
      found += best >= 0;
    }
    QVERIFY(found > 200);
    // The frame around the sheet is found from anywhere near it.
    QCOMPARE(layer.pick(QPointF(kWidth / 2.0, 4.5), 2.0), static_cast<int>(shapes.size()) - 1);
  }

  // A string's box stands on its baseline and rises to its cap height,
  // turned with it (rows run downwards: 90° runs down the sheet, its glyphs
  // rising towards +x); it is picked from inside and near its edges, before
  // the line that runs through it, and named with its height.
  void stringsAreBoxedPickedAndNamed() {
    const TracedText flat = textShapeOf(TextEntity{Vec2{100, 200}, 20, 0.0, "縮尺 1:100"}, 150);
    QCOMPARE(flat.box[1], QPointF(250, 200));
    QCOMPARE(flat.box[2], QPointF(250, 180));
    QCOMPARE(flat.bounds, QRectF(QPointF(100, 180), QPointF(250, 200)));
    const TracedText down = textShapeOf(TextEntity{Vec2{700, 100}, 30, std::numbers::pi / 2, "3600"}, 80);
    QVERIFY(std::hypot(down.box[1].x() - 700, down.box[1].y() - 180) < 1e-9);
    QVERIFY(std::hypot(down.box[3].x() - 730, down.box[3].y() - 100) < 1e-9);

    const TraceLayer layer({shapeOf(LineEntity{Vec2{50, 195}, Vec2{400, 195}, 1})}, kWidth, kHeight,
                           {flat, down});
    const struct {
      QPointF at;
      int text;
    } cases[] = {{{175, 190}, 0}, {{101, 181}, 0},  {{175, 177}, 0},  {{175, 170}, -1}, {{300, 195}, -1},
                 {{715, 140}, 1}, {{735, 140}, -1}, {{695, 140}, -1}, {{715, 185}, -1}};
    for (const auto& c : cases) QCOMPARE(layer.pickText(c.at, 4.0), c.text);
    QCOMPARE(layer.pick(QPointF(300, 195), 4.0), 0);

    QCOMPARE(describeTracedText(flat, std::nullopt, DrawingUnit::Millimetre),
             QStringLiteral("文字 「縮尺 1:100」 高さ 20.0 画素"));
    // 0.175 mm a pixel: 20 px are 3.5 mm, whichever way the rows run.
    const Correction mm = Correction::bilinear(Coefficients{0.175, 0, 0, 0, 0, -0.175, 0, 100});
    QCOMPARE(describeTracedText(flat, mm, DrawingUnit::Millimetre),
             QStringLiteral("文字 「縮尺 1:100」 高さ 3.5 mm"));
    QCOMPARE(describeTracedText(flat, mm, DrawingUnit::None), QStringLiteral("文字 「縮尺 1:100」 高さ 3.5"));

    // Drawn at any scale: the box's edges, with no shape at all; its text
    // inside only where the view shows it large enough to read.
    const TraceLayer alone({}, kWidth, kHeight, {flat});
    QVERIFY(!alone.empty());
    for (const IKRect rect : {IKRect{0, 0, 1500, 1100}, IKRect{0, 0, 300, 220}}) {
      ImagePlacement p;
      QVERIFY(placeImage(kWidth, kHeight, rect, p));
      const QImage got = drawn(alone, p, rect, QSize(1500, 1100));
      const double s = static_cast<double>(p.scale);
      const auto view = [&](double x, double y) {
        return QPoint(static_cast<int>(std::floor((x + static_cast<double>(p.offsetX)) / s + rect.left)),
                      static_cast<int>(std::floor((y + static_cast<double>(p.offsetY)) / s + rect.top)));
      };
      const QPoint edge = view(175, 200), away = view(175, 300);
      QVERIFY(litNear(got, edge.x(), edge.y()));
      QVERIFY(!lit(got, away.x(), away.y()));
      const QPoint from = view(100, 180) + QPoint(2, 2), to = view(250, 200) - QPoint(2, 2);
      int inside = 0;
      for (int y = from.y(); y <= to.y(); ++y)
        for (int x = from.x(); x <= to.x(); ++x) inside += lit(got, x, y);
      QCOMPARE(inside > 0, s < 2.0);
    }
  }

  void levelsReduceByTwoUntilOnePixel() {
    const TraceLayer layer({shapeOf(PointEntity{Vec2{kWidth - 1.0, kHeight - 1.0}, 1})}, kWidth, kHeight);
    // 1500 × 1100 halves to 750 × 550 … 1 × 1: eleven levels.
    QCOMPARE(layer.levels(), 11);
    for (int k = 1; k <= layer.levels(); ++k) {
      const int c = (kWidth - 1) >> k, r = (kHeight - 1) >> k;
      QVERIFY2(layer.covers(k, c, r), qPrintable(QString::number(k)));
      if (c > 0) QVERIFY(!layer.covers(k, c - 1, r));
      if (r > 0) QVERIFY(!layer.covers(k, c, r - 1));
    }
  }
};

QTEST_MAIN(TraceLayerTest)
#include "trace_layer_test.moc"
