// Whole-conversion benchmark on one image, one measurement per process so that
// peak memory belongs to that measurement alone:
//   conversion_bench decode  IMAGE          decode time
//   conversion_bench scan    IMAGE          decode, then the row scan alone (runs counted)
//   conversion_bench convert IMAGE OUT.dxf  the whole run as the convert button does it
// Prints one line "key=value ..." with seconds and the peak resident set in MiB.
#include <sys/resource.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/conversion_run.h"
#include "imaging/imagekit.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

class QuietHost : public rl::ConversionHost {
 public:
  void AppendLog(const QString&) override {}
  bool KeepRunning() const override { return true; }
  void ProcessMessages() override { QCoreApplication::processEvents(); }
  void ShowUnsupportedFile() override {}
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s decode|scan|convert IMAGE [OUT.dxf]\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const QString image = QString::fromLocal8Bit(argv[2]);
  rl::IKLoadLibrary();
  const double baseline = PeakMiB();

  if (mode == "convert" && argc >= 4) {
    QuietHost host;
    const auto start = Clock::now();
    rl::RunConversion(image, QString::fromLocal8Bit(argv[3]), false, host);
    const double seconds = Seconds(start);
    std::printf("convert_s=%.3f dxf_bytes=%lld peak_mib=%.1f baseline_mib=%.1f\n", seconds,
                static_cast<long long>(QFileInfo(rl::DxfOutputName(QString::fromLocal8Bit(argv[3]))).size()),
                PeakMiB(), baseline);
    return 0;
  }

  const auto start = Clock::now();
  const rl::IKHandle handle = rl::IKFileLoad(image);
  const double decode = Seconds(start);
  if (handle == 0) {
    std::fprintf(stderr, "cannot load %s\n", argv[2]);
    return 1;
  }
  const rl::ImageSize size = rl::MeasureImage(handle);
  if (mode == "decode") {
    std::printf("decode_s=%.3f width=%d height=%d peak_mib=%.1f baseline_mib=%.1f\n", decode,
                size.width, size.height, PeakMiB(), baseline);
    return 0;
  }
  std::vector<rl::PixelRun> runs;
  long long count = 0;
  const auto scanStart = Clock::now();
  for (std::int32_t y = 0; y < size.height; ++y) {
    rl::IKGetRowRuns(handle, y, runs);
    count += static_cast<long long>(runs.size());
  }
  const double scan = Seconds(scanStart);
  const double pixels = double(size.width) * size.height;
  std::printf("decode_s=%.3f scan_s=%.3f runs=%lld gpixel_per_s=%.2f peak_mib=%.1f\n", decode, scan,
              count, pixels / scan / 1e9, PeakMiB());
  return 0;
}
