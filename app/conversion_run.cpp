/*
 * Loads an image and draws it as DXF lines, one for each run of pixels in a row. RunConversion
 * replaces the global ImageHandle, measures the image and passes the runs to RowEmitter, which
 * places them with or without the correction. The host is asked at checkpoints whether to go on,
 * and gets the log lines and the chance to handle events.
 */
#include "app/conversion_run.h"

#include <QFile>
#include <vector>

#include "app/app_state.h"
#include "dxf/dxf_writer.h"
#include "imaging/imagekit.h"
#include "settings/file_names.h"

namespace rl {
namespace {

const std::string kLayer = "0";

// X = ((A x + B y) + C x y) + D, Y likewise; evaluated in extended precision.
double CorrectX(const Coefficients& c, double x, double y) {
  const long double lx = x, ly = y;
  return static_cast<double>(((c[0] * lx + c[1] * ly) + c[2] * lx * ly) + c[3]);
}
double CorrectY(const Coefficients& c, double x, double y) {
  const long double lx = x, ly = y;
  return static_cast<double>(((c[4] * lx + c[5] * ly) + c[6] * lx * ly) + c[7]);
}

class RowEmitter {
 public:
  RowEmitter(DxfFile& file, bool correction, std::int32_t height, const Coefficients& c)
      : file_(file), correction_(correction), height_(height), c_(c) {}

  // Without correction, row 0 of an image 100 high is drawn at y = 99 and row 99 at y = 0. With
  // it, the row is used unflipped and both ends are mapped, as the coefficients can give them
  // different Y.
  void Emit(std::int32_t row, const PixelRun& run) {
    const double s = run.first;
    const double e = run.last;
    if (correction_) {
      const double y = row;
      file_.WriteDxfLine(kLayer, CorrectX(c_, s, y), CorrectY(c_, s, y), CorrectX(c_, e, y),
                         CorrectY(c_, e, y));
    } else {
      // Flip rows so that the drawing's Y grows upwards; integers, as measured.
      const double y = static_cast<double>(height_ - row - 1);
      file_.WriteDxfLine(kLayer, s, y, e, y);
    }
  }

 private:
  DxfFile& file_;
  bool correction_;
  std::int32_t height_;
  Coefficients c_;
};

}  // namespace

QString DxfOutputName(const QString& dxfName) { return ChangeFileExt(dxfName, QStringLiteral(".dxf")); }

void RunConversion(const QString& imageName, const QString& dxfName, bool correction,
                   ConversionHost& host) {
  if (ImageHandle != 0) {
    IKFreeMemory(ImageHandle);
    ImageHandle = 0;
  }
  ImageHandle = IKFileLoad(imageName);
  // Leaves before the DxfFile is created, so a failed load does not touch the output.
  if (ImageHandle == 0) return;

  const ImageSize size = MeasureImage(ImageHandle);
  if (size.width < 0 || size.height < 0) {
    host.ShowUnsupportedFile();
    return;
  }

  // The coefficients are taken once: a correction solved while the run lets
  // events in must not bend the rest of this drawing differently.
  const Coefficients coefficients = CorrectionCoefficients;
  const IKHandle image = ImageHandle;

  DxfFile file(QFile::encodeName(DxfOutputName(dxfName)).toStdString());
  file.WriteDxfPrologue();
  RowEmitter emitter(file, correction, size.height, coefficients);
  std::vector<PixelRun> runs;
  for (std::int32_t row = 0; row < size.height; ++row) {
    if (row % CheckpointRows == 0) {
      host.AppendLog(QString::number(row));
      if (!host.KeepRunning()) {
        // A stopped drawing still gets its ending and holds the rows before this one.
        file.WriteDxfEpilogue();
        file.Close();
        host.AppendLog(QStringLiteral("中断"));
        return;
      }
      // A stop that comes in here takes effect at the next checkpoint, after the rows between are
      // drawn; past the last checkpoint the run finishes normally.
      host.ProcessMessages();
    }
    IKGetRowRuns(image, row, runs);
    for (const PixelRun& run : runs) emitter.Emit(row, run);
  }
  file.WriteDxfEpilogue();
  file.Close();
  host.AppendLog(QStringLiteral("終了"));
}

}  // namespace rl
