// Times the imaging layer on a large scan (made by make_a0_scan): decoding,
// the row-run scan, and repaints of a 569 × 569 view at several zooms,
// including a wheel-notch sequence as the calibration view makes it. With
// "trace" after the file, every repaint also draws the centre-line trace over
// the scan, as the calibration view's トレース表示 does.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "calibration/window/trace_layer.h"
#include "convert/conversion_pipeline.h"
#include "imaging/kit/image_placement.h"
#include "imaging/kit/imagekit.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr int kView = 569;

// The traced shapes drawn over the scan; empty without "trace".
rl::TraceLayer overlay;
rl::ImageSize imageSize;

double repaint(rl::IKHandle handle, const rl::IKRect& rect, QImage& view) {
  const auto start = Clock::now();
  view.fill(Qt::white);
  QPainter painter(&view);
  rl::IKImageOut(painter, handle, rect);
  rl::ImagePlacement placement;
  if (!overlay.shapes().empty() && rl::placeImage(imageSize.width, imageSize.height, rect, placement)) {
    painter.setPen(QPen(QColor(255, 0, 200), 0));  // as the view draws it
    overlay.draw(painter, placement, rect);
  }
  painter.end();
  return msSince(start);
}

// The trace the view would draw, made here on this thread.
rl::TraceLayer traceOf(const QString& path) {
  rl::ReadingOptions reading;
  reading.output = rl::OutputMode::Centerline;
  const std::string file = path.toStdString();
  rl::InkPipeline ink = rl::openInkRows([&] { return rl::openRowSource(file); }, reading);
  rl::CollectingSink sink;
  struct Always final : rl::TraceProgress {
    bool checkpoint(rl::TraceStage, std::int64_t, std::int64_t) override { return true; }
  } progress;
  rl::traceCenterlines(*ink.rows, sink, progress);
  std::vector<rl::TracedShape> shapes;
  shapes.reserve(sink.entities.size());
  for (const rl::Entity& e : sink.entities) shapes.push_back(rl::shapeOf(e));
  return rl::TraceLayer(std::move(shapes), ink.rows->width(), ink.rows->height());
}

// Steady repaint time: best and worst of several.
void reportRepaint(const char* name, rl::IKHandle handle, const rl::IKRect& rect, QImage& view) {
  double best = 1e9;
  double worst = 0;
  for (int i = 0; i < 10; ++i) {
    const double t = repaint(handle, rect, view);
    best = std::min(best, t);
    worst = std::max(worst, t);
  }
  std::printf("repaint %-28s best %7.2f ms, worst %7.2f ms\n", name, best, worst);
}

// One wheel notch of the calibration view: the rectangle grows or shrinks by
// k about its centre, edges rounded halves to even.
rl::IKRect notch(const rl::IKRect& r, long double k) {
  const long double a = static_cast<long double>(r.right - r.left) * k * 0.5L;
  const long double b = static_cast<long double>(r.bottom - r.top) * k * 0.5L;
  const int cx = (r.right + r.left) / 2;
  const int cy = (r.bottom + r.top) / 2;
  return {static_cast<int>(std::nearbyint(cx - a)), static_cast<int>(std::nearbyint(cy - b)),
          static_cast<int>(std::nearbyint(cx + a)), static_cast<int>(std::nearbyint(cy + b))};
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/a0_scan.tif");
  rl::IKLoadLibrary();

  auto start = Clock::now();
  const rl::IKHandle handle = rl::IKFileLoad(path);
  std::uint8_t probe[3];
  rl::IKGetPixel(handle, 0, 0, probe);  // decodes the whole image for drawing
  const double decodeMs = msSince(start);
  if (!handle) {
    std::fprintf(stderr, "cannot load %s (run make_a0_scan first)\n", qPrintable(path));
    return 1;
  }
  const rl::ImageSize size = rl::MeasureImage(handle);
  imageSize = size;
  if (argc > 2 && std::string(argv[2]) == "trace") {
    start = Clock::now();
    overlay = traceOf(path);
    std::printf("trace: %zu entities in %.0f ms; the repaints below draw it over the scan\n",
                overlay.shapes().size(), msSince(start));
  }
  rl::IKImageInfo info;
  rl::IKGetImageType(handle, info);
  std::printf("image %d x %d, %d bit, decode %.0f ms\n", size.width, size.height, info.bitsPerPixel,
              decodeMs);

  QImage view(kView, kView, QImage::Format_RGB32);
  const rl::IKRect fitted{0, 0, kView, kView};
  std::printf("first repaint, fitted (builds reduced levels): %.1f ms\n", repaint(handle, fitted, view));
  reportRepaint("whole sheet fitted", handle, fitted, view);
  const int cx = kView / 2;
  const rl::IKRect oneToOne{cx - size.height / 2, cx - size.height / 2, cx - size.height / 2 + size.height,
                            cx - size.height / 2 + size.height};
  reportRepaint("1:1, centre", handle, oneToOne, view);
  const rl::IKRect half{cx - size.height / 4, cx - size.height / 4, cx + size.height / 4,
                        cx + size.height / 4};
  reportRepaint("1:2 (two pixels per view px)", handle, half, view);
  const long long far = 100LL * size.height;
  const rl::IKRect farIn{static_cast<int>(cx - far / 2), static_cast<int>(cx - far / 2),
                         static_cast<int>(cx + far / 2), static_cast<int>(cx + far / 2)};
  reportRepaint("100:1, far zoomed in", handle, farIn, view);

  rl::IKRect rect = fitted;
  double worst = 0;
  double total = 0;
  int notches = 0;
  for (int i = 0; i < 70; ++i, ++notches) {
    rect = notch(rect, 1.1L);
    const double t = repaint(handle, rect, view);
    worst = std::max(worst, t);
    total += t;
  }
  for (int i = 0; i < 70; ++i, ++notches) {
    rect = notch(rect, 0.9L);
    const double t = repaint(handle, rect, view);
    worst = std::max(worst, t);
    total += t;
  }
  std::printf("wheel sequence, %d notches in then out: mean %.2f ms, worst %.2f ms\n", notches,
              total / notches, worst);

  rl::IKFreeMemory(handle);
  rl::IKUnloadLibrary();
  return 0;
}
