/*
 * Paints images through IKImageOut onto an off-screen green canvas and compares the result pixel
 * by pixel with a placement computed here on its own. The fixture writes each QImage to a
 * temporary PNG, loads it into a handle and paints that handle into a given rectangle, so the
 * tests run through the loader as well as the painting. The library is loaded before each test and
 * unloaded after it, and the tests leave their handles to that unload. Expected values come from
 * placementOf or, for clip and transform, from an unmodified painting of the same image.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "imaging/kit/imagekit.h"

namespace rl {
namespace {

const QRgb kBackground = qRgb(0, 255, 0);

// The placement the calibration view assumes: view = (image + offset) / scale + rect origin.
struct Placement {
  double scale, offsetX, offsetY;
};
// The scale is in image pixels per view pixel. The larger of the two ratios wins, so the whole
// image fits, and the other axis is centred by an offset in image pixels. For 2000 × 1000 in a 569
// square, sx is about 3.515 and sy 1.757, so the scale is 3.515, offsetY is 1000 − 500 = 500, and
// the image starts at view row 500 / 3.515 = 142.25.
Placement placementOf(int w, int h, const IKRect& r) {
  const double rw = double(r.right) - r.left;
  const double rh = double(r.bottom) - r.top;
  const double sx = w / rw;
  const double sy = h / rh;
  if (sx >= sy) return {sx, 0, rh * sx / 2 - h / 2.0};
  return {sy, rw * sy / 2 - w / 2.0, 0};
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
// placed image overlaps; the background shows through the rest.
TEST_F(ImageOut, BlackImageCoversExactlyItsPlacedArea) {
  struct Case {
    int w, h;
    IKRect rect;
  } cases[] = {
      {2000, 1000, {0, 0, 569, 569}},          // wide: y from 142.25 to 426.75
      {1000, 2000, {0, 0, 569, 569}},          // tall
      {569, 569, {0, 0, 569, 569}},            // square, 1:1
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
    // The image's edges in view coordinates, from the placement formula applied to image
    // coordinates 0 and c.w or c.h.
    const double x0 = p.offsetX / p.scale + c.rect.left;
    const double x1 = (c.w + p.offsetX) / p.scale + c.rect.left;
    const double y0 = p.offsetY / p.scale + c.rect.top;
    const double y1 = (c.h + p.offsetY) / p.scale + c.rect.top;
    int wrong = 0;
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x) {
        // Overlap of the unit square at (x, y) with the placed image, as width times height; the
        // inner max keeps a negative overlap at zero. In the first case row 142 is covered from
        // 142.25 to 143, a share of 0.75, so the expected green is 255 · 0.25, rounded to 64.
        const double cover = std::max(0.0, std::min(x + 1.0, x1) - std::max(double(x), x0)) *
                             std::max(0.0, std::min(y + 1.0, y1) - std::max(double(y), y0));
        const int expected = int(std::lround(255 * (1 - cover)));
        const QRgb got = out.pixel(x, y);
        // Two grey levels of rounding are tolerated. The counter rises for each mismatch, but only
        // the first five are reported one by one.
        if ((std::abs(qGreen(got) - expected) > 2 || qRed(got) != 0 || qBlue(got) != 0) && wrong++ < 5)
          ADD_FAILURE() << "view (" << x << "," << y << ") green " << qGreen(got) << " expected " << expected;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// At 1:1 and closer every view pixel inside one image pixel shows exactly
// that pixel: the mapping is right, not merely the outline.
TEST_F(ImageOut, ZoomedInPixelsLandWhereTheMappingSays) {
  QImage checker(37, 23, QImage::Format_RGB32);
  for (int y = 0; y < checker.height(); ++y)
    for (int x = 0; x < checker.width(); ++x)
      checker.setPixel(x, y, (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  // A checkerboard looks the same when shifted by two pixels; this single coloured pixel exposes
  // such a shift, and swapped colour channels too.
  checker.setPixel(5, 7, qRgb(200, 10, 30));
  const IKHandle handle = load(checker);
  const IKRect rects[] = {
      {0, 0, 569, 569}, {-1000, -2000, 1569, 569}, {-3, 5, 34, 42}, {-400000, -400000, 400569, 400569}};
  for (const IKRect& rect : rects) {
    SCOPED_TRACE(::testing::Message() << "rect " << rect.left << "," << rect.top << "," << rect.right);
    const QImage out = paint(handle, rect);
    const Placement p = placementOf(checker.width(), checker.height(), rect);
    int checked = 0;
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x) {
        // The view pixel's extent in image coordinates, which is the placement formula solved for
        // the image side.
        const double ix0 = (x - rect.left) * p.scale - p.offsetX;
        const double ix1 = (x + 1 - rect.left) * p.scale - p.offsetX;
        const double iy0 = (y - rect.top) * p.scale - p.offsetY;
        const double iy1 = (y + 1 - rect.top) * p.scale - p.offsetY;
        const QRgb got = out.pixel(x, y);
        if (ix1 <= 0 || iy1 <= 0 || ix0 >= checker.width() || iy0 >= checker.height()) {
          ASSERT_EQ(got, kBackground) << "outside the image at (" << x << "," << y << ")";
          continue;
        }
        const int ix = int(std::floor(ix0));
        const int iy = int(std::floor(iy0));
        // View pixels that cross the image's edge or span more than one image pixel may hold a
        // blend, so they have no exact expected colour and are skipped.
        if (ix0 < 0 || iy0 < 0 || std::ceil(ix1) - ix > 1 || std::ceil(iy1) - iy > 1) continue;
        ASSERT_EQ(got, checker.pixel(ix, iy))
            << "view (" << x << "," << y << ") image (" << ix << "," << iy << ")";
        ++checked;
      }
    // Without this a rectangle for which each pixel was skipped would pass unnoticed.
    EXPECT_GT(checked, 0);
  }
}

TEST_F(ImageOut, ThinLinesStayVisibleWhenTheWholeSheetIsFitted) {
  QImage sheet(4000, 3000, QImage::Format_Mono);
  sheet.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  sheet.fill(0);
  for (int x = 0; x < 4000; ++x) sheet.setPixel(x, 1500, 1);
  for (int y = 0; y < 3000; ++y) sheet.setPixel(1001, y, 1);
  const IKHandle handle = load(sheet);
  // A plain mean over 40 rows would leave a one-pixel line at about 255 · 39 / 40 = 249, so the
  // limit of 170 below demands that reduction favours dark pixels.
  const QImage out = paint(handle, {0, 0, 100, 100});        // 40 image pixels per view pixel
  const int lineRow = int(std::floor((1500 + 500) / 40.0));  // offsetY = 100·40/2 − 1500 = 500
  int darkest = 255;
  for (int x = 0; x < 100; ++x) darkest = std::min(darkest, qRed(out.pixel(x, lineRow)));
  EXPECT_LT(darkest, 170) << "horizontal line";
  darkest = 255;
  // Column 25 holds image column 1001, since 1001 / 40 = 25.03. The sheet covers view rows 12.5 to
  // 87.5, so rows 20 to 79 lie inside it.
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

int main(int argc, char** argv) {
  // The application object exists before the first test and outlives the last one, as Qt's GUI
  // side expects.
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
