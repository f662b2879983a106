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
#include "layers/dashed_lines.h"
#include "layers/pen_layers.h"
#include "text/read_text.h"

namespace rl {
namespace {

const std::string kLayer = "0";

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

// The sheet's text as TEXT, then the rest of its ink traced.
bool readAndTrace(InkRows& ink, DrawingSink& world, text::TextReader& reader, ConversionProgress& progress) {
  text::SheetBits sheet = text::readSheet(ink, &progress);
  for (const text::ReadString& string : text::readText(sheet, reader, &progress)) world.addText(string.text);
  return traceCenterlines(*text::sheetRows(sheet), world, progress).finished;
}

// The centre lines, after the text when it is read; true when whole.
bool traceInto(InkRows& ink, DrawingSink& sink, text::TextReader* reader, ConversionProgress& progress) {
  if (reader) return readAndTrace(ink, sink, *reader, progress);
  return traceCenterlines(ink, sink, progress).finished;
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

// A sheet's DXF file from its prologue to its epilogue: drawn into up to the
// end, a refused checkpoint or a stop, then ended with what was drawn. With
// layers by pen the sheet is held whole first: the prologue's LAYER table
// needs every stroke's pen.
class SheetFile {
 public:
  // The trace's fitted values land on -0.0 or a hair below zero; runs keep printf's text.
  SheetFile(const std::string& path, const ConversionOptions& options, const Correction& correction,
            text::TextReader* reader)
      : path_(path),
        options_(options),
        correction_(correction),
        reader_(reader),
        byPen_(options.layers == layers::LayerMode::Pen && options.reading.output == OutputMode::Centerline),
        file_(path, options.reading.output == OutputMode::Centerline ? ZeroSign::Dropped : ZeroSign::Kept),
        dxf_(file_, kLayer),
        world_(correction, dxf_) {
    if (!byPen_) file_.WriteDxfPrologue(insUnitsCode(options.reading.unit), reader != nullptr);
  }

  // True when whole. An image that cannot be read leaves no drawing that
  // looks complete: the file is closed and removed before ImageError goes on.
  bool draw(InkRows& ink, ConversionProgress& progress) {
    try {
      if (byPen_) return traceInto(ink, held_, reader_, progress);
      if (options_.reading.output == OutputMode::Centerline) return traceInto(ink, world_, reader_, progress);
      return drawRuns(ink, correction_, dxf_, world_, progress);
    } catch (const ImageError&) {
      try {
        file_.close();
      } catch (const DxfError&) {
      }
      ::unlink(path_.c_str());
      throw;
    }
  }

  void end(const InkRows& ink, ConversionResult& result) {
    if (byPen_) writeByPen(ink);
    file_.WriteDxfEpilogue();
    result.entities = dxf_.entities();
    result.texts = dxf_.texts();
    file_.close();
    result.bytes = file_.Size();
  }

 private:
  // The held sheet, its regular dashes joined, layer by layer after its prologue.
  void writeByPen(const InkRows& ink) {
    const layers::JoinedDashes joined = layers::joinDashes(held_.entities);
    const layers::SheetLayers plan =
        layers::penLayers(joined.entities, !held_.texts.empty(), penNaming(correction_, options_, ink));
    std::optional<DxfDashes> dashes;
    if (joined.pattern) {
      const double scale = worldScale(correction_, ink);
      dashes = DxfDashes{joined.pattern->dash * scale, joined.pattern->gap * scale};
    }
    file_.WriteDxfPrologue(insUnitsCode(options_.reading.unit), reader_ != nullptr, plan.table, dashes);
    if (plan.text >= 0) dxf_.setLayer(plan.table[plan.text].name);
    for (const TextEntity& text : held_.texts) world_.addText(text);
    for (std::size_t i = 0; i < joined.entities.size(); ++i) {
      dxf_.setLayer(plan.table[plan.ofEntity[i]].name);
      file_.setLineType(joined.dashed[i] ? "DASHED" : "");
      world_.add(joined.entities[i]);
    }
    file_.setLineType("");
  }

  const std::string& path_;
  const ConversionOptions& options_;
  const Correction& correction_;
  text::TextReader* reader_;
  bool byPen_;
  DxfFile file_;
  DxfDrawing dxf_;
  WorldMapping world_;
  layers::HeldSheet held_;
};

// A run stopped before its first row: an empty drawing, ended properly.
void writeEmptyDrawing(const std::string& dxfPath, const ConversionOptions& options,
                       ConversionResult& result) {
  DxfFile file(dxfPath);
  file.WriteDxfPrologue(insUnitsCode(options.reading.unit));
  file.WriteDxfEpilogue();
  file.close();
  result.bytes = file.Size();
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
    // The sheet's ink is read once to measure it, then again to filter it.
    specks = sheetSpecks(*ink, stop);
    ink.reset();  // its windows and read-ahead go before the second reading's come
    ink = whiteInk(open());
    pipeline.specks = specks;
  }
  pipeline.rows = removeSpecks(std::move(ink), specks.size, stop, specks.gap);
  return pipeline;
}

ConversionResult convertImage(const RowSourceOpener& open, const std::string& dxfPath,
                              const ConversionOptions& options, ConversionProgress& progress) {
  ConversionResult result;
  InkPipeline pipeline;
  std::optional<Correction> correction;
  std::unique_ptr<text::TextReader> reader;
  std::unique_ptr<SheetFile> file;
  try {
    pipeline = openInkRows(open, options.reading, &progress, folderOf(dxfPath));
    InkRows& ink = *pipeline.rows;
    result.width = ink.width();
    result.height = ink.height();
    result.threshold = pipeline.threshold;
    if (pipeline.orientation != 1) progress.orientationApplied(pipeline.orientation);
    if (pipeline.threshold != 0) progress.thresholdChosen(pipeline.threshold);

    // Refused before the file is begun.
    correction.emplace(sheetCorrection(options, ink.width(), ink.height()));
    if (options.reading.readText && options.reading.output == OutputMode::Centerline)
      reader = std::make_unique<text::TextReader>(options.text.languages);
    file = std::make_unique<SheetFile>(dxfPath, options, *correction, reader.get());
    result.finished = file->draw(ink, progress);
  } catch (const Stopped&) {
    // Asked for, no failure: the file ends properly with what was drawn.
  }
  if (file)
    file->end(*pipeline.rows, result);
  else
    writeEmptyDrawing(dxfPath, options, result);
  return result;
}

}  // namespace rl
