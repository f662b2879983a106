#include "app/run/conversion_run.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>

#include "app/run/app_state.h"
#include "convert/conversion_pipeline.h"
#include "fileio/usable_cores.h"
#include "imaging/kit/imagekit.h"
#include "settings/file_names.h"

namespace rl {
namespace {

// The line as a trace begins a stage after its reading (which counts rows).
QString stageLogLine(TraceStage stage) {
  return stage == TraceStage::Tracing ? QCoreApplication::translate("rl::ConversionRun", "中心線を検出中")
                                      : QCoreApplication::translate("rl::ConversionRun", "書き出し中");
}

// The last line: for the centre lines with the number of entities written.
QString endLogLine(const ConversionResult& result, OutputMode output) {
  const QString end = result.finished ? QCoreApplication::translate("rl::ConversionRun", "終了")
                                      : QCoreApplication::translate("rl::ConversionRun", "中断");
  if (output == OutputMode::Runs) return end;
  return QCoreApplication::translate("rl::ConversionRun", "%1 図形数 %2").arg(end).arg(result.entities);
}

// The window's side of the checkpoints: log the row (or, past the reading of
// a trace, the stage once as it begins), stop when asked, let pending events in.
class HostProgress final : public ConversionProgress {
 public:
  explicit HostProgress(ConversionHost& host) : host_(host), thread_(QThread::currentThread()) {}

  // The long stages ask between checkpoints. On the window's thread that is
  // the chance to let the stop button in (at most every 20 ms, so that the
  // stage is not slowed); the read-ahead thread only learns what the
  // window's thread has seen.
  bool stopRequested() const override {
    if (QThread::currentThread() != thread_) return stopSeen_.load();
    if (!sinceEvents_.isValid() || sinceEvents_.elapsed() >= kEventsEveryMs) {
      host_.ProcessMessages();
      sinceEvents_.start();
    }
    if (!host_.keepRunning()) stopSeen_.store(true);
    return stopSeen_.load();
  }

  void thresholdChosen(int n) override { host_.appendLog(thresholdLogLine(n)); }
  void orientationApplied(int orientation) override { host_.appendLog(orientationLogLine(orientation)); }

  bool checkpoint(std::int32_t row) override {
    host_.appendLog(QString::number(row));
    if (!host_.keepRunning()) return false;
    host_.ProcessMessages();
    return true;
  }

  bool stageCheckpoint(TraceStage stage, std::int64_t, std::int64_t) override {
    if (stage != logged_) {
      logged_ = stage;
      host_.appendLog(stageLogLine(stage));
    }
    if (!host_.keepRunning()) return false;
    host_.ProcessMessages();
    return host_.keepRunning();
  }

 private:
  static constexpr int kEventsEveryMs = 20;
  ConversionHost& host_;
  QThread* thread_;
  TraceStage logged_ = TraceStage::Reading;
  mutable QElapsedTimer sinceEvents_;
  mutable std::atomic<bool> stopSeen_{false};
};

}  // namespace

QString thresholdLogLine(int threshold) {
  return QCoreApplication::translate("rl::ConversionRun", "自動しきい値 %1").arg(threshold);
}

QString orientationLogLine(int orientation) {
  return QCoreApplication::translate("rl::ConversionRun", "画像の向き %1 を補正").arg(orientation);
}

void RunConversion(const QString& imageName, const QString& dxfName, bool correction, ConversionHost& host) {
  if (ImageHandle != 0) {
    IKFreeMemory(ImageHandle);
    ImageHandle = 0;
  }
  ImageHandle = IKFileLoad(imageName);
  if (ImageHandle == 0) {
    host.appendLog(IKLoadError());
    return;
  }

  const ImageSize size = MeasureImage(ImageHandle);
  if (size.width < 0 || size.height < 0) {
    host.showUnsupportedFile();
    return;
  }

  // Everything is taken once: a correction solved or an option changed while
  // the run lets events in must not bend the rest of this drawing.
  ConversionOptions options;
  options.reading = host.Reading();
  options.transform = correctionTransform(correction);
  options.traceThreads = usableCores();
  const IKHandle image = ImageHandle;

  HostProgress progress(host);
  ConversionResult result;
  try {
    result = convertImage([image] { return IKTakeRows(image); },
                          QFile::encodeName(dxfOutputName(dxfName)).toStdString(), options, progress);
  } catch (const ImageError& e) {
    host.appendLog(QString::fromStdString(e.userText()));
    return;
  }
  host.appendLog(endLogLine(result, options.reading.output));
}

}  // namespace rl
