#include "convert/conversion_pipeline.h"

#include <unistd.h>

#include <vector>

#include "dxf/dxf_writer.h"
#include "imaging/read_ahead.h"

namespace rl {
namespace {

const std::string kLayer = "0";

// Runs of one row as DXF lines: pixel coordinates with the rows flipped, or
// through the correction X = ((A x + B y) + C x y) + D, Y likewise, in
// extended precision.
class LineSink {
 public:
  LineSink(DxfFile& file, const ConversionOptions& options, std::int32_t height)
      : file_(file), correction_(options.correction), c_(options.coefficients), height_(height) {}

  void Emit(std::int32_t row, const std::vector<PixelRun>& runs) {
    for (const PixelRun& run : runs) {
      const double s = run.first;
      const double e = run.last;
      if (correction_) {
        const double y = row;
        file_.WriteDxfLine(kLayer, X(s, y), Y(s, y), X(e, y), Y(e, y));
      } else {
        const double y = static_cast<double>(height_ - row - 1);
        file_.WriteDxfLine(kLayer, s, y, e, y);
      }
    }
    entities_ += static_cast<std::int64_t>(runs.size());
  }

  std::int64_t entities() const { return entities_; }

 private:
  double X(double x, double y) const {
    const long double lx = x, ly = y;
    return static_cast<double>(((c_[0] * lx + c_[1] * ly) + c_[2] * lx * ly) + c_[3]);
  }
  double Y(double x, double y) const {
    const long double lx = x, ly = y;
    return static_cast<double>(((c_[4] * lx + c_[5] * ly) + c_[6] * lx * ly) + c_[7]);
  }

  DxfFile& file_;
  bool correction_;
  Coefficients c_;
  std::int32_t height_;
  std::int64_t entities_ = 0;
};

// Writes the whole drawing, or up to a refused checkpoint; true when whole.
bool writeDrawing(DxfFile& file, InkRows& ink, const ConversionOptions& options,
                  ConversionProgress& progress, std::int64_t& entities) {
  LineSink sink(file, options, ink.height());
  std::vector<PixelRun> runs;
  bool whole = true;
  file.WriteDxfPrologue(InsUnitsCode(options.reading.unit));
  for (std::int32_t row = 0; row < ink.height(); ++row) {
    if (row % CheckpointRows == 0 && !progress.Checkpoint(row)) {
      whole = false;
      break;
    }
    const InkWord* words = ink.next();
    if (!words) throw ImageError(ImageFault::Truncated, row);
    findInkRuns(words, ink.width(), runs);
    sink.Emit(row, runs);
  }
  file.WriteDxfEpilogue();
  entities = sink.entities();
  return whole;
}

}  // namespace

InkPipeline openInkRows(const RowSourceOpener& open, const ReadingOptions& reading) {
  InkPipeline pipeline;
  WhiteRule rule = reading.white;
  std::unique_ptr<RowSource> source = open();
  if (rule.kind == WhiteRuleKind::Automatic) {
    rule = WhiteRule{WhiteRuleKind::Fixed, otsuThreshold(lightnessHistogram(*source))};
    pipeline.threshold = rule.threshold;
    source = open();
  }
  std::unique_ptr<InkRows> ink;
  if (rule.kind == WhiteRuleKind::Adaptive) {
    const int side = adaptiveWindowSide(source->info().dotsPerMeterY);
    ink = adaptiveInk(readAhead(std::move(source)), side);
  } else {
    ink = thresholdInk(readAhead(std::move(source)), rule);
  }
  pipeline.rows = removeSpecks(std::move(ink), reading.speckSize);
  return pipeline;
}

ConversionResult convertImage(const RowSourceOpener& open, const std::string& dxfPath,
                              const ConversionOptions& options, ConversionProgress& progress) {
  ConversionResult result;
  InkPipeline pipeline = openInkRows(open, options.reading);
  InkRows& ink = *pipeline.rows;
  result.width = ink.width();
  result.height = ink.height();
  result.threshold = pipeline.threshold;
  if (pipeline.threshold != 0) progress.ThresholdChosen(pipeline.threshold);

  DxfFile file(dxfPath);
  try {
    result.finished = writeDrawing(file, ink, options, progress, result.entities);
  } catch (const ImageError&) {
    // An image that cannot be read leaves no drawing that looks complete.
    try {
      file.Close();
    } catch (const DxfError&) {
    }
    ::unlink(dxfPath.c_str());
    throw;
  }
  file.Close();
  result.bytes = file.Size();
  return result;
}

}  // namespace rl
