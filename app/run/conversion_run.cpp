#include "app/run/conversion_run.h"

#include <QFile>

#include "app/run/app_state.h"
#include "convert/conversion_pipeline.h"
#include "imaging/kit/imagekit.h"
#include "settings/file_names.h"

namespace rl {
namespace {

// The window's side of the checkpoints: log the row, stop when asked, let
// pending events in.
class HostProgress final : public ConversionProgress {
 public:
  explicit HostProgress(ConversionHost& host) : host_(host) {}

  void thresholdChosen(int n) override { host_.appendLog(thresholdLogLine(n)); }

  bool checkpoint(std::int32_t row) override {
    host_.appendLog(QString::number(row));
    if (!host_.keepRunning()) return false;
    host_.ProcessMessages();
    return true;
  }

  bool stageCheckpoint(TraceStage, std::int64_t, std::int64_t) override {
    if (!host_.keepRunning()) return false;
    host_.ProcessMessages();
    return host_.keepRunning();
  }

 private:
  ConversionHost& host_;
};

}  // namespace

QString thresholdLogLine(int threshold) { return QStringLiteral("自動しきい値 %1").arg(threshold); }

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
  options.correction = correction;
  options.coefficients = CorrectionCoefficients;
  const IKHandle image = ImageHandle;

  HostProgress progress(host);
  ConversionResult result;
  try {
    result = convertImage([image] { return IKTakeRows(image); },
                          QFile::encodeName(dxfOutputName(dxfName)).toStdString(), options, progress);
  } catch (const ImageError& e) {
    host.appendLog(QString::fromUtf8(e.what()));
    return;
  }
  host.appendLog(result.finished ? QStringLiteral("終了") : QStringLiteral("中断"));
}

}  // namespace rl
