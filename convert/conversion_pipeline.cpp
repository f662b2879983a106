#include "convert/conversion_pipeline.h"

#include <unistd.h>

#include <cmath>
#include <optional>
#include <vector>

#include "convert/row_spool.h"
#include "convert/sheet_correction.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_writer.h"
#include "fileio/paths.h"
#include "geometry/world_mapping.h"
#include "imaging/read_ahead.h"
#include "ink/ink_adaptive.h"
#include "ink/ink_local.h"
#include "ink/ink_threshold.h"
#include "ink/speck_filter.h"
#include "layers/dashed_lines.h"
#include "layers/pen_layers.h"
#include "text/read_text.h"

namespace rl {
namespace {

const std::string kLayer = "0";

// The trace's checkpoints as the conversion's: rows while reading, the
// stage's own count after.
class TraceCheckpoints final : public TraceProgress {
 public:
  explicit TraceCheckpoints(ConversionProgress& progress) : progress_(progress) {}
  bool checkpoint(TraceStage stage, std::int64_t done, std::int64_t total) override {
    if (stage == TraceStage::Reading) return progress_.checkpoint(static_cast<std::int32_t>(done));
    return progress_.stageCheckpoint(stage, done, total);
  }

 private:
  ConversionProgress& progress_;
};

// The conversion's stop as the lower stages ask for it.
class ProgressStop final : public StopCheck {
 public:
  explicit ProgressStop(const ConversionProgress& progress) : progress_(progress) {}
  bool stopRequested() const override { return progress_.stopRequested(); }

 private:
  const ConversionProgress& progress_;
};

// Every run of every row as one line, up to a refused checkpoint; true when
// whole. Under the plain row flip the lines go to the file in world units at
// once: the general map would only add a width from its Jacobian, which a
// LINE does not carry.
bool drawRuns(InkRows& ink, const Correction& correction, DrawingSink& file, DrawingSink& world,
              ConversionProgress& progress) {
  const bool flip = correction.isRowFlip();
  DrawingSink& sink = flip ? file : world;
  std::vector<PixelRun> runs;
  for (std::int32_t row = 0; row < ink.height(); ++row) {
    if (row % kCheckpointRows == 0 && !progress.checkpoint(row)) return false;
    const InkWord* words = ink.next();
    if (!words) throw ImageError(ImageFault::Truncated, row);
    findInkRuns(words, ink.width(), runs);
    const double y = flip ? correction.map({0.0, double(row)}).y : row;
    for (const PixelRun& run : runs) sink.add(LineEntity{{double(run.first), y}, {double(run.last), y}});
  }
  return true;
}

// The trace's parameters as tuned, its work on `threads` threads.
TraceParameters onThreads(int threads) {
  TraceParameters parameters;
  parameters.work.threads = threads;
  return parameters;
}

// The sheet's text as TEXT, then the rest of its ink traced.
bool readAndTrace(InkRows& ink, DrawingSink& world, text::TextReader& reader, int threads,
                  ConversionProgress& progress) {
  const ProgressStop stop(progress);
  text::SheetBits sheet = text::readSheet(ink, &stop);
  for (const text::ReadString& string : text::readText(sheet, reader, &stop)) world.addText(string.text);
  TraceCheckpoints checkpoints(progress);
  return traceCenterlines(*text::sheetRows(sheet), world, checkpoints, onThreads(threads)).finished;
}

// The centre lines, after the text when it is read; true when whole.
bool traceInto(InkRows& ink, DrawingSink& sink, text::TextReader* reader, int threads,
               ConversionProgress& progress) {
  if (reader) return readAndTrace(ink, sink, *reader, threads, progress);
  TraceCheckpoints checkpoints(progress);
  return traceCenterlines(ink, sink, checkpoints, onThreads(threads)).finished;
}

// World units a pixel, taken at the sheet's centre.
double worldScale(const Correction& correction, const InkRows& ink) {
  if (correction.isRowFlip()) return 1.0;
  return std::sqrt(std::fabs(correction.jacobian({0.5 * ink.width(), 0.5 * ink.height()}).determinant()));
}

// How pens are named on this sheet: in the drawing's unit when the
// correction gives one.
layers::PenNaming penNaming(const Correction& correction, const ConversionOptions& options,
                            const InkRows& ink) {
  if (correction.isRowFlip() || options.reading.unit == DrawingUnit::None) return {};
  return {false, worldScale(correction, ink)};
}

// The sheet traced whole into memory, then written layer by layer: the
// prologue's LAYER table needs every stroke's pen first. A stopped trace
// still writes what it found.
bool writeByPen(DxfFile& file, DxfDrawing& dxf, WorldMapping& world, InkRows& ink,
                const Correction& correction, const ConversionOptions& options, text::TextReader* reader,
                ConversionProgress& progress) {
  layers::HeldSheet sheet;
  bool whole = false;
  try {
    whole = traceInto(ink, sheet, reader, options.traceThreads, progress);
  } catch (const Stopped&) {
  }
  const layers::JoinedDashes joined = layers::joinDashes(sheet.entities);
  const layers::SheetLayers plan =
      layers::penLayers(joined.entities, !sheet.texts.empty(), penNaming(correction, options, ink));
  std::optional<DxfDashes> dashes;
  if (joined.pattern) {
    const double scale = worldScale(correction, ink);
    dashes = DxfDashes{joined.pattern->dash * scale, joined.pattern->gap * scale};
  }
  file.WriteDxfPrologue(insUnitsCode(options.reading.unit), reader != nullptr, plan.table, dashes);
  if (plan.text >= 0) dxf.setLayer(plan.table[plan.text].name);
  for (const TextEntity& text : sheet.texts) world.addText(text);
  for (std::size_t i = 0; i < joined.entities.size(); ++i) {
    dxf.setLayer(plan.table[plan.ofEntity[i]].name);
    file.setLineType(joined.dashed[i] ? "DASHED" : "");
    world.add(joined.entities[i]);
  }
  file.setLineType("");
  return whole;
}

// Writes the whole drawing, or up to a refused checkpoint; true when whole.
bool writeDrawing(DxfFile& file, InkRows& ink, const Correction& correction, const ConversionOptions& options,
                  text::TextReader* reader, ConversionProgress& progress, ConversionResult& result) {
  DxfDrawing dxf(file, kLayer);
  WorldMapping world(correction, dxf);
  if (options.layers == layers::LayerMode::Pen && options.reading.output == OutputMode::Centerline) {
    const bool whole = writeByPen(file, dxf, world, ink, correction, options, reader, progress);
    file.WriteDxfEpilogue();
    result.entities = dxf.entities();
    result.texts = dxf.texts();
    return whole;
  }
  file.WriteDxfPrologue(insUnitsCode(options.reading.unit), reader != nullptr);
  bool whole = false;
  try {
    if (options.reading.output == OutputMode::Centerline) {
      whole = traceInto(ink, world, reader, options.traceThreads, progress);
    } else {
      whole = drawRuns(ink, correction, dxf, world, progress);
    }
  } catch (const Stopped&) {
  }
  file.WriteDxfEpilogue();
  result.entities = dxf.entities();
  result.texts = dxf.texts();
  return whole;
}

}  // namespace

InkPipeline openInkRows(const RowSourceOpener& open, const ReadingOptions& reading, const StopCheck* stop,
                        const std::string& spoolFolder) {
  InkPipeline pipeline;
  WhiteRule rule = reading.white;
  std::unique_ptr<RowSource> source = open();
  if (rule.kind == WhiteRuleKind::Automatic) {
    SpooledPass first;
    if (spoolFolder.empty()) {
      source->setStopCheck(stop);
      first.histogram = lightnessHistogram(*source, stop);
    } else {
      first = countAndSpool(readAhead(std::move(source), stop), spoolFolder, stop);
    }
    rule = WhiteRule{WhiteRuleKind::Fixed, otsuThreshold(first.histogram)};
    pipeline.threshold = rule.threshold;
    source = first.replay ? std::move(first.replay) : open();
  }
  pipeline.orientation = source->info().orientation;
  const auto whiteInk = [&](std::unique_ptr<RowSource> from) -> std::unique_ptr<InkRows> {
    if (rule.kind == WhiteRuleKind::Adaptive) {
      const int side = adaptiveWindowSide(from->info().dotsPerMeterY);
      return adaptiveInk(readAhead(std::move(from), stop), side, rule.percent);
    }
    if (rule.kind == WhiteRuleKind::Local) {
      const int side = localWindowSide(from->info().dotsPerMeterY);
      return localInk(readAhead(std::move(from), stop), side);
    }
    return thresholdInk(readAhead(std::move(from), stop), rule);
  };
  std::unique_ptr<InkRows> ink = whiteInk(std::move(source));
  SheetSpecks specks;
  specks.size = reading.speckSize;
  if (reading.speckSize == kSpeckSizeFromSheet) {
    // The sheet's ink is measured, then filtered as it was kept; without a
    // place to keep it, it is read again.
    SpooledInk measured = measureAndSpool(std::move(ink), spoolFolder, stop);
    specks = measured.specks;
    ink = measured.replay ? std::move(measured.replay) : whiteInk(open());
    pipeline.specks = specks;
  }
  pipeline.rows = removeSpecks(std::move(ink), specks.size, stop, specks.gap);
  return pipeline;
}

ConversionResult convertImage(const RowSourceOpener& open, const std::string& dxfPath,
                              const ConversionOptions& options, ConversionProgress& progress) {
  ConversionResult result;
  const ProgressStop stop(progress);
  InkPipeline pipeline;
  try {
    pipeline = openInkRows(open, options.reading, &stop, folderOf(dxfPath));
  } catch (const Stopped&) {
    // Stopped before the first row: an empty drawing, ended properly.
    DxfFile file(dxfPath);
    file.WriteDxfPrologue(insUnitsCode(options.reading.unit));
    file.WriteDxfEpilogue();
    file.close();
    result.bytes = file.Size();
    return result;
  }
  InkRows& ink = *pipeline.rows;
  result.width = ink.width();
  result.height = ink.height();
  result.threshold = pipeline.threshold;
  if (pipeline.orientation != 1) progress.orientationApplied(pipeline.orientation);
  if (pipeline.threshold != 0) progress.thresholdChosen(pipeline.threshold);

  // Refused before the file is begun.
  const Correction correction = sheetCorrection(options, ink.width(), ink.height());
  std::unique_ptr<text::TextReader> reader;
  if (options.reading.readText && options.reading.output == OutputMode::Centerline)
    reader = std::make_unique<text::TextReader>(options.text.languages);
  // The trace's fitted values land on -0.0 or a hair below zero; runs keep printf's text.
  DxfFile file(dxfPath,
               options.reading.output == OutputMode::Centerline ? ZeroSign::Dropped : ZeroSign::Kept);
  try {
    result.finished = writeDrawing(file, ink, correction, options, reader.get(), progress, result);
  } catch (const ImageError&) {
    // An image that cannot be read leaves no drawing that looks complete.
    try {
      file.close();
    } catch (const DxfError&) {
    }
    ::unlink(dxfPath.c_str());
    throw;
  }
  file.close();
  result.bytes = file.Size();
  return result;
}

}  // namespace rl
