// Image loading. The first byte picks the file's suffix (.bmp .gif .png .tif),
// the rest is the file. An image that opens must stream every row or fail
// with an ImageError; its exact-rule ink runs must be ordered, disjoint,
// separated by white and inside the image; a loaded handle must measure as
// its information record says and IKGetPixel must agree with the runs; after
// IKFreeMemory the handle is dead.
//
// Run with -rss_limit_mb=2048 -malloc_limit_mb=2048: a small file that
// takes memory for a huge image it does not hold shows up as a crash.
#include <fuzzer/FuzzedDataProvider.h>

#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz/fuzz_text.h"
#include "imaging/kit/imagekit.h"
#include "ink/ink_rows.h"
#include "ink/ink_threshold.h"
#include "ink/white_rule.h"

namespace rl::fuzz {
namespace {

// Rows scanned in full up to this many pixels; beyond, the first and last
// rows only, so that one input stays well within the timeout.
constexpr std::int64_t kFullScanPixels = std::int64_t{1} << 24;
constexpr std::int32_t kEdgeRows = 32;

bool isWhite(const std::uint8_t rgb[3]) { return rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255; }

bool inRuns(const std::vector<PixelRun>& runs, std::int32_t x) {
  for (const PixelRun& run : runs)
    if (x >= run.first && x <= run.last) return true;
  return false;
}

void CheckRow(IKHandle handle, std::int32_t y, std::int32_t width, const InkWord* ink,
              FuzzedDataProvider& in) {
  std::vector<PixelRun> runs{{-5, -5}};  // must be replaced
  findInkRuns(ink, width, runs);
  std::int64_t previous = -2;
  for (const PixelRun& run : runs) {
    RL_FUZZ_CHECK(
        run.first > previous + 1 && run.first <= run.last && run.last < width,
        QStringLiteral("row %1 run %2..%3 width %4").arg(y).arg(run.first).arg(run.last).arg(width));
    previous = run.last;
  }
  std::array<std::int32_t, 3> columns{0, width - 1, 0};
  if (in.remaining_bytes() > 0) columns[2] = in.ConsumeIntegralInRange(0, width - 1);
  for (const std::int32_t x : columns) {
    std::uint8_t rgb[3] = {1, 2, 3};
    RL_FUZZ_CHECK(IKGetPixel(handle, x, y, rgb), QStringLiteral("pixel %1,%2").arg(x).arg(y));
    RL_FUZZ_CHECK(isWhite(rgb) != inRuns(runs, x), QStringLiteral("pixel %1,%2").arg(x).arg(y));
  }
}

void checkImage(IKHandle handle, const std::string& path, FuzzedDataProvider& in) {
  IKImageInfo info;
  RL_FUZZ_CHECK(IKGetImageType(handle, info), QString());
  std::int32_t dpiX = 0;
  std::int32_t dpiY = 0;
  RL_FUZZ_CHECK(IKGetDpi(handle, dpiX, dpiY) && dpiX > 0 && dpiY > 0, QString());
  const ImageSize size = MeasureImage(handle);
  RL_FUZZ_CHECK(
      size.width == info.r14 && size.height == info.r18 && size.width >= 0 && size.height >= 0,
      QStringLiteral("%1x%2 record %3x%4").arg(size.width).arg(size.height).arg(info.r14).arg(info.r18));
  RL_FUZZ_CHECK(info.bitsPerPixel == 1 || info.bitsPerPixel == 8 || info.bitsPerPixel == 24,
                QString::number(info.bitsPerPixel));

  // The stream and the held pixels must agree wherever both can be read.
  const std::int64_t pixels = std::int64_t{size.width} * size.height;
  std::unique_ptr<InkRows> ink;
  try {
    ink = thresholdInk(openRowSource(path), WhiteRule{});
    std::uint8_t probe[3];
    const bool held = IKGetPixel(handle, 0, 0, probe);
    for (std::int32_t y = 0; y < size.height; ++y) {
      const InkWord* row = ink->next();
      RL_FUZZ_CHECK(row != nullptr, QStringLiteral("row %1 missing").arg(y));
      const bool edge = pixels <= kFullScanPixels || y < kEdgeRows || y >= size.height - kEdgeRows;
      if (held && edge) CheckRow(handle, y, size.width, row, in);
    }
    RL_FUZZ_CHECK(ink->next() == nullptr, QStringLiteral("rows past the height"));
  } catch (const ImageError&) {
    // A damaged file may fail at any row; failing is all it may do.
  }
  std::uint8_t rgb[3] = {0, 0, 0};
  RL_FUZZ_CHECK(!IKGetPixel(handle, size.width, 0, rgb) && isWhite(rgb), QString());
  RL_FUZZ_CHECK(!IKGetPixel(handle, 0, -1, rgb) && isWhite(rgb), QString());
}

}  // namespace
}  // namespace rl::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "image_load_fuzz";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  rl::IKLoadLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rl;
  using namespace rl::fuzz;
  if (size == 0) return 0;
  static const std::array<QString, 4> paths{scratchFile("image.bmp"), scratchFile("image.gif"),
                                            scratchFile("image.png"), scratchFile("image.tif")};
  const QString& path = paths[data[0] % paths.size()];
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data + 1), static_cast<qint64>(size - 1));
  }
  FuzzedDataProvider in(data + 1, size - 1);
  const IKHandle handle = IKFileLoad(path);
  if (handle == 0) {
    RL_FUZZ_CHECK(!IKLoadError().isEmpty(), QStringLiteral("no reason given"));
    return 0;
  }
  checkImage(handle, QFile::encodeName(path).toStdString(), in);
  IKFreeMemory(handle);
  std::uint8_t rgb[3] = {0, 0, 0};
  RL_FUZZ_CHECK(!IKGetPixel(handle, 0, 0, rgb) && isWhite(rgb), QString());
  RL_FUZZ_CHECK(MeasureImage(handle).width == -1, QString());
  return 0;
}
