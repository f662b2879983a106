#include <gtest/gtest.h>

#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "imaging/kit/imagekit.h"

namespace rl {
namespace {

const QRgb kBackground = qRgb(0, 255, 0);

// The placement the calibration view assumes, as it computes it (rounded to
// double): view = (image + offset) / scale + rect origin.
struct Placement {
  double scale, offsetX, offsetY;
};
Placement placementOf(int w, int h, const IKRect& r) {
  const long double rw = static_cast<long double>(r.right) - r.left;
  const long double rh = static_cast<long double>(r.bottom) - r.top;
  const double sx = static_cast<double>(w / rw);
  const double sy = static_cast<double>(h / rh);
  if (sx >= sy) return {sx, 0, static_cast<double>(rh * sx / 2 - h / 2.0L)};
  return {sy, static_cast<double>(rw * sy / 2 - w / 2.0L), 0};
}

// The image position of view pixel v's corner along one axis, as the view's
// pick computes it; the pick is its nearest integer.
double pickPosition(int v, int origin, double scale, double offset) {
  return static_cast<double>((v - static_cast<long double>(origin)) * scale - offset);
}

// The share of view pixel v that an image of `size` pixels covers along one
// axis: zoomed in, all or nothing by whether the pick lands inside; zoomed
// out, the overlap with the image's area, pixel i spanning the image
// positions [i - 1/2, i + 1/2).
double coverage(int v, int origin, double scale, double offset, int size) {
  if (scale <= 1) {
    const double e = pickPosition(v, origin, scale, offset) + 0.5;
    return e >= 0 && e < size ? 1.0 : 0.0;
  }
  const double from = (offset - 0.5) / scale + origin;
  const double to = (size - 0.5 + offset) / scale + origin;
  return std::max(0.0, std::min(v + 1.0, to) - std::max(double(v), from));
}

class ImageOut : public ::testing::Test {
 protected:
  void SetUp() override { IKLoadLibrary(); }
  void TearDown() override { IKUnloadLibrary(); }

  IKHandle load(const QImage& image) {
    // The counter gives each image its own file, so a test can load several without overwriting
    // one.
    const QString path = dir.filePath(QString("i%1.png").arg(++count));
    EXPECT_TRUE(QImageWriter(path, "png").write(image));
    return IKFileLoad(path);
  }

  // The setup callback runs on the painter before the image is drawn, which is how a test installs
  // a clip or a transform.
  template <typename Setup>
  QImage paint(IKHandle handle, const IKRect& rect, Setup setup, QSize device = QSize(569, 569)) {
    QImage target(device, QImage::Format_RGB32);
    // A new QImage has undefined contents; the fill makes undrawn pixels recognisable.
    target.fill(kBackground);
    QPainter painter(&target);
    setup(painter);
    IKImageOut(painter, handle, rect);
    // Painting has to be finished before the image is handed back to the caller.
    painter.end();
    return target;
  }
  QImage paint(IKHandle handle, const IKRect& rect) {
    return paint(handle, rect, [](QPainter&) {});
  }

  QTemporaryDir dir;
  int count = 0;
};

QImage solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// A black image covers each view pixel by the share of its area that the
// placed image overlaps, or wholly where zoomed in the pick lands inside it;
// the background shows through the rest.
TEST_F(ImageOut, BlackImageCoversExactlyItsPlacedArea) {
  struct Case {
    int w, h;
    IKRect rect;
  } cases[] = {
      {2000, 1000, {0, 0, 569, 569}},          // wide: y from 142.11 to 426.61
      {1000, 2000, {0, 0, 569, 569}},          // tall
      {569, 569, {0, 0, 569, 569}},            // square, 1:1
      {568, 569, {0, 0, 569, 569}},            // 1:1, half a pixel of slack on each side
      {100, 50, {-300, -200, 269, 369}},       // negative corner, zoomed in
      {3000, 2999, {10, 20, 110, 120}},        // zoomed out into part of the view
      {7, 3, {-90000, -90000, 90569, 90569}},  // far zoomed in, larger than the device
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " in " << c.rect.left << "," << c.rect.top);
    const IKHandle handle = load(solid(c.w, c.h, qRgb(0, 0, 0)));
    ASSERT_NE(handle, 0u);
    const QImage out = paint(handle, c.rect);
    const Placement p = placementOf(c.w, c.h, c.rect);
    int wrong = 0;
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x) {
        const double cover = coverage(x, c.rect.left, p.scale, p.offsetX, c.w) *
                             coverage(y, c.rect.top, p.scale, p.offsetY, c.h);
        const int expected = int(std::lround(255 * (1 - cover)));
        const QRgb got = out.pixel(x, y);
        if ((std::abs(qGreen(got) - expected) > 2 || qRed(got) != 0 || qBlue(got) != 0) && wrong++ < 5)
          ADD_FAILURE() << "view (" << x << "," << y << ") green " << qGreen(got) << " expected " << expected;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// At 1:1 and closer every view pixel shows exactly the image pixel that a
// pick there gives (the background where it gives none): column 200 of a
// view at 15 screen pixels an image pixel is drawn where the picks give 200.
TEST_F(ImageOut, ZoomedInPixelsLieWhereThePickFindsThem) {
  QImage checker(37, 23, QImage::Format_RGB32);
  for (int y = 0; y < checker.height(); ++y)
    for (int x = 0; x < checker.width(); ++x)
      checker.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  checker.setPixel(5, 7, qRgb(200, 10, 30));
  const IKHandle handle = load(checker);
  const IKRect rects[] = {{0, 0, 569, 569},
                          {-1000, -2000, 1569, 569},
                          {-3, 5, 34, 42},
                          {-7, 0, 548, 555},
                          {-400000, -400000, 400569, 400569}};
  for (const IKRect& rect : rects) {
    SCOPED_TRACE(::testing::Message() << "rect " << rect.left << "," << rect.top << "," << rect.right);
    const QImage out = paint(handle, rect);
    const Placement p = placementOf(checker.width(), checker.height(), rect);
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x) {
        const double ix = std::nearbyint(pickPosition(x, rect.left, p.scale, p.offsetX));
        const double iy = std::nearbyint(pickPosition(y, rect.top, p.scale, p.offsetY));
        const QRgb got = out.pixel(x, y);
        if (ix < 0 || iy < 0 || ix >= checker.width() || iy >= checker.height()) {
          ASSERT_EQ(got, kBackground) << "outside the image at (" << x << "," << y << ")";
          continue;
        }
        ASSERT_EQ(got, checker.pixel(int(ix), int(iy)))
            << "view (" << x << "," << y << ") picks image (" << ix << "," << iy << ")";
      }
  }
}

TEST_F(ImageOut, ThinLinesStayVisibleWhenTheWholeSheetIsFitted) {
  QImage sheet(4000, 3000, QImage::Format_Mono);
  sheet.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  sheet.fill(0);
  for (int x = 0; x < 4000; ++x) sheet.setPixel(x, 1500, 1);
  for (int y = 0; y < 3000; ++y) sheet.setPixel(1001, y, 1);
  const IKHandle handle = load(sheet);
  const QImage out = paint(handle, {0, 0, 100, 100});  // 40 image pixels per view pixel
  // offsetY = 100·40/2 − 1500 = 500: row 1500 straddles view rows 49 and 50.
  int darkest = 255;
  for (int x = 0; x < 100; ++x) darkest = std::min({darkest, qRed(out.pixel(x, 49)), qRed(out.pixel(x, 50))});
  EXPECT_LT(darkest, 170) << "horizontal line";
  darkest = 255;
  for (int y = 20; y < 80; ++y) darkest = std::min(darkest, qRed(out.pixel(25, y)));
  EXPECT_LT(darkest, 170) << "vertical line";
  EXPECT_EQ(out.pixel(50, 30), qRgb(255, 255, 255));
}

TEST_F(ImageOut, FollowsThePaintersClipAndTransform) {
  QImage picture(200, 100, QImage::Format_RGB32);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) picture.setPixel(x, y, qRgb(x, y * 2, (x * y) % 256));
  const IKHandle handle = load(picture);
  const IKRect rect{0, 0, 569, 569};
  const QImage plain = paint(handle, rect);
  const QImage clipped = paint(handle, rect, [](QPainter& p) { p.setClipRect(100, 200, 50, 60); });
  const QImage shifted = paint(handle, rect, [](QPainter& p) { p.translate(30, -40); });
  for (int y = 0; y < 569; ++y)
    for (int x = 0; x < 569; ++x) {
      const bool inClip = x >= 100 && x < 150 && y >= 200 && y < 260;
      ASSERT_EQ(clipped.pixel(x, y), inClip ? plain.pixel(x, y) : kBackground) << x << "," << y;
      // The painting moved right by 30 and up by 40, so its source is (x − 30, y + 40); positions
      // whose source lies outside the plain canvas cannot be compared.
      if (x >= 30 && y + 40 < 569) {
        ASSERT_EQ(shifted.pixel(x, y), plain.pixel(x - 30, y + 40)) << x << "," << y;
      }
    }
  // Colour survives reduction.
  const QImage small = paint(load(solid(3000, 3000, qRgb(255, 0, 0))), {0, 0, 50, 50});
  EXPECT_EQ(small.pixel(25, 25), qRgb(255, 0, 0));
}

TEST_F(ImageOut, NothingIsDrawnForNoImageOrAnEmptyRectangle) {
  const IKHandle handle = load(solid(10, 10, qRgb(0, 0, 0)));
  const QImage untouched = solid(569, 569, kBackground);
  for (const IKRect& rect : {IKRect{0, 0, 0, 569}, IKRect{0, 0, 569, -5}, IKRect{5, 5, 5, 5}}) {
    // The copy shares its pixels until painting detaches it, so untouched keeps its contents for
    // the comparison.
    QImage target = untouched;
    QPainter painter(&target);
    EXPECT_FALSE(IKImageOut(painter, handle, rect));
    painter.end();
    EXPECT_EQ(target, untouched);
  }
  QImage target = untouched;
  QPainter painter(&target);
  // Only one image was loaded in this test, so this handle belongs to none.
  EXPECT_FALSE(IKImageOut(painter, handle + 100, {0, 0, 569, 569}));
  painter.end();
  EXPECT_EQ(target, untouched);
}

}  // namespace
}  // namespace rl
