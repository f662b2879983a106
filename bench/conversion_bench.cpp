// Whole-conversion benchmark on one image, one measurement per process so that
// peak memory belongs to that measurement alone:
//   conversion_bench decode  IMAGE          every row decoded, one after the other
//   conversion_bench scan    IMAGE          decoded rows through the exact rule into runs (counted)
//   conversion_bench convert IMAGE OUT.dxf [WHITE]
//                                           the whole run as the convert button does it,
//                                           WHITE the rule as --white takes it (exact unless given)
//   conversion_bench idle                   the program started, nothing read
// Prints one line "key=value ..." with seconds and the peak resident set in MiB.
#include <sys/resource.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/run/app_state.h"
#include "app/run/conversion_run.h"
#include "imaging/kit/imagekit.h"
#include "imaging/read_ahead.h"
#include "ink/ink_rows.h"
#include "ink/ink_threshold.h"
#include "ink/white_rule.h"
#include "record/reading_options.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

class QuietHost : public rl::ConversionHost {
 public:
  rl::ReadingOptions Reading() const override { return reading; }
  rl::ReadingOptions reading;
  void appendLog(const QString&) override {}
  bool keepRunning() const override { return true; }
  void ProcessMessages() override { QCoreApplication::processEvents(); }
  void showUnsupportedFile() override {}
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc == 2 && std::string(argv[1]) == "idle") {
    rl::IKLoadLibrary();
    std::printf("peak_mib=%.1f\n", peakMiB());
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s idle | decode|scan|convert IMAGE [OUT.dxf [WHITE]]\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const QString image = QString::fromLocal8Bit(argv[2]);
  rl::IKLoadLibrary();
  const double baseline = peakMiB();

  if (mode == "convert" && argc >= 4) {
    QuietHost host;
    if (argc >= 5) {
      const std::optional<rl::WhiteRule> white = rl::parseWhiteRule(QString::fromLocal8Bit(argv[4]));
      if (!white) {
        std::fprintf(stderr, "not a white rule: %s\n", argv[4]);
        return 2;
      }
      host.reading.white = *white;
    }
    const auto start = Clock::now();
    rl::RunConversion(image, QString::fromLocal8Bit(argv[3]), false, host);
    const double seconds = Seconds(start);
    std::printf("convert_s=%.3f dxf_bytes=%lld peak_mib=%.1f baseline_mib=%.1f\n", seconds,
                static_cast<long long>(QFileInfo(rl::dxfOutputName(QString::fromLocal8Bit(argv[3]))).size()),
                peakMiB(), baseline);
    return 0;
  }

  const auto start = Clock::now();
  std::unique_ptr<rl::RowSource> source;
  try {
    source = rl::openRowSource(QFile::encodeName(image).toStdString());
    const rl::RasterInfo info = source->info();
    const double pixels = double(info.width) * info.height;
    if (mode == "decode") {
      std::vector<std::uint8_t> row(static_cast<std::size_t>(rl::rowBytes(info)));
      for (std::int32_t y = 0; y < info.height; ++y) source->readRow(row.data());
      const double decode = Seconds(start);
      std::printf("decode_s=%.3f width=%d height=%d mpixel_per_s=%.0f peak_mib=%.1f baseline_mib=%.1f\n",
                  decode, info.width, info.height, pixels / decode / 1e6, peakMiB(), baseline);
      return 0;
    }
    const std::unique_ptr<rl::InkRows> ink =
        rl::thresholdInk(rl::readAhead(std::move(source)), rl::WhiteRule{});
    std::vector<rl::PixelRun> runs;
    long long count = 0;
    for (std::int32_t y = 0; y < info.height; ++y) {
      rl::findInkRuns(ink->next(), info.width, runs);
      count += static_cast<long long>(runs.size());
    }
    const double scan = Seconds(start);
    std::printf("scan_s=%.3f runs=%lld mpixel_per_s=%.0f peak_mib=%.1f\n", scan, count, pixels / scan / 1e6,
                peakMiB());
  } catch (const rl::ImageError& e) {
    std::fprintf(stderr, "cannot read %s: %s\n", argv[2], e.what());
    return 1;
  }
  return 0;
}
