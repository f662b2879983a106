// Long use in one process, watching the resident memory:
//   1. 100 conversions in a row over generated drawings of several formats
//      and sizes, as the convert button runs them;
//   2. 10,000 wheel notches and 10,000 left-button drags in the calibration
//      view, each followed by the repaint it asks for.
// Prints the resident set after a warm-up and at the end of each part; the
// exit status is 1 when either grew by more than kFlatMiB.
//   long_use_bench [conversions [steps]]
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "app/run/app_state.h"
#include "app/run/conversion_run.h"
#include "calibration/window/IdispU.h"
#include "calibration/window/PaintBoxWidget.h"
#include "imaging/kit/imagekit.h"

namespace {

// Allowed growth between a part's warm-up reading and its end reading, applied to each part on its
// own.
constexpr double kFlatMiB = 8.0;

// The second field of statm is the resident set in pages, so it is scaled by the page size: 25600
// pages of 4096 bytes give 100 MiB. If the file can't be read, both counts stay 0 and so does the
// result.
double residentMiB() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0;
  long long resident = 0;
  statm >> size >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Linux gives ru_maxrss in KiB, hence the single division by 1024. It is the high-water mark of
// the whole process, so it never falls between parts.
double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// The steady clock keeps the duration right even if the system time is changed during a long run.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Counts the runs that reached their end.
class QuietHost : public rl::ConversionHost {
 public:
  // Only a line that is exactly this text counts; the comparison adds 1 or 0.
  void appendLog(const QString& line) override { finished += line == QStringLiteral("終了"); }
  bool keepRunning() const override { return true; }
  void ProcessMessages() override { QCoreApplication::processEvents(); }
  void showUnsupportedFile() override {}

  int finished = 0;
};

// A scanned-drawing stand-in: a grid, diagonals and a filled block.
QImage Drawing(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::black, 2));
  for (int x = 0; x < width; x += 37) painter.drawLine(x, 0, x, height - 1);
  for (int y = 0; y < height; y += 29) painter.drawLine(0, y, width - 1, y);
  painter.drawLine(0, 0, width - 1, height - 1);
  painter.drawLine(0, height - 1, width - 1, 0);
  painter.fillRect(width / 3, height / 3, width / 5, height / 7, Qt::darkGray);
  return image;
}

// The pixel format and the file format are separate, so one drawing can be stored as bilevel, grey
// or colour in different containers.
struct Sample {
  const char* name;
  int width;
  int height;
  QImage::Format format;
  const char* writer;
};

std::vector<QString> writeSamples(const QTemporaryDir& dir) {
  const Sample samples[] = {
      {"colour.png", 1700, 1200, QImage::Format_RGB32, "png"},
      {"bilevel.png", 3000, 2000, QImage::Format_Mono, "png"},
      {"bilevel.bmp", 2400, 1800, QImage::Format_Mono, "bmp"},
      {"colour.bmp", 800, 600, QImage::Format_RGB888, "bmp"},
      {"bilevel.tif", 2000, 1500, QImage::Format_Mono, "tiff"},
      {"grey.tif", 1200, 900, QImage::Format_Grayscale8, "tiff"},
  };
  std::vector<QString> paths;
  for (const Sample& s : samples) {
    const QString path = dir.filePath(s.name);
    QImageWriter writer(path, s.writer);
    if (QByteArray(s.writer) == "tiff") writer.setCompression(1);  // LZW
    // ThresholdDither keeps the bilevel samples free of a scattered dot pattern. A sample that
    // can't be written is reported and left out, so the list may be shorter than the table.
    if (!writer.write(Drawing(s.width, s.height).convertToFormat(s.format, Qt::ThresholdDither))) {
      std::fprintf(stderr, "cannot write %s: %s\n", s.name, qPrintable(writer.errorString()));
      continue;
    }
    paths.push_back(path);
  }
  return paths;
}

// The warm and end readings are in MiB; the time also covers the warm-up.
struct Figures {
  int done = 0;  // runs that ended, steps that moved the view
  double warm = 0;
  double end = 0;
  double seconds = 0;
};

// Growth of exactly the limit still passes, and so does a shrinking resident set, since the
// difference is then negative.
bool Report(const char* part, const Figures& f) {
  const bool flat = f.end - f.warm <= kFlatMiB;
  std::printf("%s: done=%d rss_after_warmup_mib=%.1f rss_end_mib=%.1f growth_mib=%.1f seconds=%.1f flat=%s\n",
              part, f.done, f.warm, f.end, f.end - f.warm, f.seconds, flat ? "yes" : "no");
  return flat;
}

Figures Conversions(const std::vector<QString>& images, const QString& out, int count) {
  const auto start = std::chrono::steady_clock::now();
  QuietHost host;
  Figures figures;
  // Two passes over the samples, so each format has been converted twice before the baseline is
  // taken: 6 samples give a reading after run 12. The count must reach this number, or warm stays
  // 0 and the growth becomes the whole resident set.
  const int warmup = static_cast<int>(2 * images.size());
  for (int i = 0; i < count; ++i) {
    // The samples are taken in rotation and share one output path, so the disk use doesn't grow
    // with the count.
    rl::RunConversion(images[static_cast<std::size_t>(i) % images.size()], out, false, host);
    if (i + 1 == warmup) figures.warm = residentMiB();
  }
  figures.end = residentMiB();
  figures.done = host.finished;
  figures.seconds = secondsSince(start);
  return figures;
}

// Qt counts wheel angles in eighths of a degree, so 120 is one notch of 15 degrees. The event is
// delivered before sendEvent returns.
void Wheel(QWidget* target, int delta) {
  const QPointF at(284, 284);
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

void mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
  QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// One step: a notch in or out (eight each way in turn), then a drag that
// alternates direction, so the view wanders without drifting off.
void Step(QWidget* view, int i) {
  // Steps 0-7 send +120, steps 8-15 send -120, then the pattern repeats.
  Wheel(view, (i / 8) % 2 == 0 ? 120 : -120);
  // Repaints requested through update() are queued and merged, so the queue is emptied here to let
  // the notch be painted before the drag starts.
  QCoreApplication::processEvents();
  const QPointF from(200, 200);
  // Even steps drag by (+60, -30) and odd steps by (-60, +30), so two successive drags cancel out
  // at equal zoom.
  const QPointF to = i % 2 == 0 ? QPointF(260, 170) : QPointF(140, 230);
  mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
  mouse(view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
  mouse(view, QEvent::MouseMove, to, Qt::LeftButton);
  QCoreApplication::processEvents();
  // For a release, Qt's held buttons no longer include the one let go, hence NoButton.
  mouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
  QCoreApplication::processEvents();
}

Figures zoomAndPan(const QString& image, const QString& settings, int steps) {
  const auto start = std::chrono::steady_clock::now();
  // The handle and the size are shared globals, set before the window is built and opened on the
  // image.
  rl::ImageHandle = rl::IKFileLoad(image);
  const rl::ImageSize size = rl::MeasureImage(rl::ImageHandle);
  rl::ImageWidth = size.width;
  rl::ImageHeight = size.height;
  rl::TIdispf window(
      settings, [] { return QStringLiteral("bilevel.png"); }, [] {});
  window.openOnImage();
  QCoreApplication::processEvents();
  Figures figures;
  // One twentieth of the steps, so 500 of 10000. Fewer than 20 steps give 0, which i + 1 never
  // equals, and warm then stays 0.
  const int warmup = steps / 20;
  for (int i = 0; i < steps; ++i) {
    const rl::ViewRectangle before = window.View().ViewRect();
    Step(window.PaintBox1, i);
    // The rectangle is compared across the whole step, so a notch and its drag count once at most.
    figures.done += !(window.View().ViewRect() == before);
    if (i + 1 == warmup) figures.warm = residentMiB();
  }
  figures.end = residentMiB();
  figures.seconds = secondsSince(start);
  // The window object lives until the function returns, so it is hidden before the image is freed,
  // and the handle is cleared so that no stale value remains.
  window.hide();
  rl::IKFreeMemory(rl::ImageHandle);
  rl::ImageHandle = 0;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const int conversions = argc > 1 ? std::atoi(argv[1]) : 100;
  const int steps = argc > 2 ? std::atoi(argv[2]) : 10000;
  QTemporaryDir dir;
  if (!dir.isValid()) return 2;
  rl::IKLoadLibrary();
  const std::vector<QString> images = writeSamples(dir);
  if (images.empty()) return 2;
  std::printf("start: rss_mib=%.1f\n", residentMiB());

  // Both results are stored first, so the second part runs even when the first has grown too much.
  // Exit status 2 is kept for a failed setup.
  const bool conversionsFlat =
      Report("conversions", Conversions(images, dir.filePath("out.dxf"), conversions));
  const bool viewFlat = Report("zoom_and_pan", zoomAndPan(images[1], dir.filePath("Rastline2.Ini"), steps));
  rl::IKUnloadLibrary();
  std::printf("peak_rss_mib=%.1f\n", peakMiB());
  return conversionsFlat && viewFlat ? 0 : 1;
}
