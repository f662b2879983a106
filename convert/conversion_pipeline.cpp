#include "convert/conversion_pipeline.h"

#include <unistd.h>

#include <cmath>
#include <optional>
#include <vector>

#include "convert/colour_tap.h"
#include "convert/row_spool.h"
#include "convert/sheet_correction.h"
#include "convert/sheet_layers.h"
#include "dxf/drawn_extents.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_writer.h"
#include "fileio/paths.h"
#include "geometry/world_mapping.h"
#include "imaging/read_ahead.h"
#include "ink/ink_adaptive.h"
#include "ink/ink_local.h"
#include "ink/ink_threshold.h"
#include "ink/speck_filter.h"
#include "layers/held_sheet.h"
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

bool layered(const ConversionOptions& options) {
  return options.reading.layers != LayerMode::None && options.reading.output == OutputMode::Centerline;
}

bool byColour(const ConversionOptions& options) {
  return layered(options) && layersByColour(options.reading.layers);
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
  text::SheetBits sheet = text::readSheet(ink, &progress);
  for (const text::ReadString& string : text::readText(sheet, reader, &progress)) world.addText(string.text);
  return traceCenterlines(*text::sheetRows(sheet), world, progress, onThreads(threads)).finished;
}

// The centre lines, after the text when it is read; true when whole.
bool traceInto(InkRows& ink, DrawingSink& sink, text::TextReader* reader, int threads,
               ConversionProgress& progress) {
  if (reader) return readAndTrace(ink, sink, *reader, threads, progress);
  return traceCenterlines(ink, sink, progress, onThreads(threads)).finished;
}

// A sheet's DXF file from its prologue to its epilogue: drawn into up to the
// end, a refused checkpoint or a stop, then ended with what was drawn. With
// layers the sheet is held whole first: the prologue's tables need every
// stroke's pen, ink and line type, its extents every entity mapped.
class SheetFile {
 public:
  // The trace's fitted values land on -0.0 or a hair below zero; runs keep printf's text.
  SheetFile(const std::string& path, const ConversionOptions& options, const Correction& correction,
            const layers::InkColours* colours, text::TextReader* reader)
      : path_(path),
        options_(options),
        correction_(correction),
        colours_(colours),
        reader_(reader),
        layered_(layered(options)),
        file_(path, options.reading.output == OutputMode::Centerline ? ZeroSign::Dropped : ZeroSign::Kept),
        dxf_(file_, kLayer),
        world_(correction, dxf_) {
    if (!layered_) file_.WriteDxfPrologue(insUnitsCode(options.reading.unit), reader != nullptr);
  }

  // True when whole. An image that cannot be read leaves no drawing that
  // looks complete: the file is closed and removed before ImageError goes on.
  bool draw(InkRows& ink, ConversionProgress& progress) {
    try {
      if (layered_) return traceInto(ink, held_, reader_, options_.traceThreads, progress);
      if (options_.reading.output == OutputMode::Centerline)
        return traceInto(ink, world_, reader_, options_.traceThreads, progress);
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
    if (layered_) writeLayered(ink);
    file_.WriteDxfEpilogue();
    result.entities = dxf_.entities();
    result.texts = dxf_.texts();
    file_.close();
    result.bytes = file_.size();
  }

 private:
  // The held sheet, its dashes joined, layer by layer after its prologue;
  // measured once for the extents, then mapped again to be written, so that
  // no second copy of the sheet is held.
  void writeLayered(const InkRows& ink) {
    const LayeredSheet layered =
        layeredSheet(held_.entities, !held_.texts.empty(), options_.reading.layers, colours_, correction_,
                     options_.reading.unit, ink.width(), ink.height());
    const layers::JoinedDashes& joined = layered.joined;
    const layers::SheetLayers& plan = layered.plan;
    DxfTables tables{plan.table,
                     lineTypeTable(joined.lineTypes, worldScale(correction_, ink.width(), ink.height())),
                     std::nullopt};
    DrawnExtents extents;
    WorldMapping measured(correction_, extents);
    for (const TextEntity& text : held_.texts) measured.addText(text);
    for (const Entity& entity : joined.entities) measured.add(entity);
    tables.extents = extents.extents();
    file_.WriteDxfPrologue(insUnitsCode(options_.reading.unit), reader_ != nullptr, tables);
    if (plan.text >= 0) dxf_.setLayer(plan.table[plan.text].name);
    for (const TextEntity& text : held_.texts) world_.addText(text);
    for (std::size_t i = 0; i < joined.entities.size(); ++i) {
      dxf_.setLayer(plan.table[plan.ofEntity[i]].name);
      file_.setLineType(joined.lineType[i] >= 0 ? joined.lineTypes[joined.lineType[i]].name : "");
      world_.add(joined.entities[i]);
    }
    file_.setLineType("");
  }

  const std::string& path_;
  const ConversionOptions& options_;
  const Correction& correction_;
  const layers::InkColours* colours_;
  text::TextReader* reader_;
  bool layered_;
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
  result.bytes = file.size();
}

}  // namespace

InkPipeline openInkRows(const RowSourceOpener& open, const ReadingOptions& reading, const StopCheck* stop,
                        const std::string& spoolFolder, layers::InkColours* colours) {
  InkPipeline pipeline;
  WhiteRule rule = reading.white;
  std::unique_ptr<RowSource> source = open();
  if (rule.kind == WhiteRuleKind::Automatic) {
    SpooledPass first;
    if (spoolFolder.empty() || colours) {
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
  // Only the last reading's colours are kept: the first of two only measures the specks.
  const std::shared_ptr<WaitingColours> waiting = colours ? makeWaitingColours() : nullptr;
  bool tapLast = reading.speckSize != kSpeckSizeFromSheet;
  const auto ahead = [&](std::unique_ptr<RowSource> from) {
    std::unique_ptr<RowSource> rows = readAhead(std::move(from), stop);
    return waiting && tapLast ? tapColours(std::move(rows), waiting) : std::move(rows);
  };
  const auto whiteInk = [&](std::unique_ptr<RowSource> from) -> std::unique_ptr<InkRows> {
    if (rule.kind == WhiteRuleKind::Adaptive) {
      const int side = adaptiveWindowSide(from->info().dotsPerMeterY);
      return adaptiveInk(ahead(std::move(from)), side, rule.percent);
    }
    if (rule.kind == WhiteRuleKind::Local) {
      const int side = localWindowSide(from->info().dotsPerMeterY);
      return localInk(ahead(std::move(from)), side);
    }
    return thresholdInk(ahead(std::move(from)), rule);
  };
  std::unique_ptr<InkRows> ink = whiteInk(std::move(source));
  SheetSpecks specks;
  specks.size = reading.speckSize;
  if (reading.speckSize == kSpeckSizeFromSheet) {
    // The sheet's ink is measured, then filtered as it was kept; without a
    // place to keep it, or with its colours to keep (the spool holds the
    // bits alone), it is read again.
    SpooledInk measured = measureAndSpool(std::move(ink), waiting ? std::string() : spoolFolder, stop);
    specks = measured.specks;
    tapLast = true;
    ink = measured.replay ? std::move(measured.replay) : whiteInk(open());
    pipeline.specks = specks;
  }
  pipeline.rows = removeSpecks(std::move(ink), specks.size, stop, specks.gap);
  if (waiting) pipeline.rows = keepColours(std::move(pipeline.rows), waiting, *colours);
  return pipeline;
}

ConversionResult convertImage(const RowSourceOpener& open, const std::string& dxfPath,
                              const ConversionOptions& options, ConversionProgress& progress) {
  ConversionResult result;
  // Before the pipeline, whose last stage keeps the colours here.
  std::unique_ptr<layers::InkColours> colours;
  if (byColour(options)) colours = std::make_unique<layers::InkColours>();
  InkPipeline pipeline;
  std::optional<Correction> correction;
  std::unique_ptr<text::TextReader> reader;
  std::unique_ptr<SheetFile> file;
  try {
    pipeline = openInkRows(open, options.reading, &progress, folderOf(dxfPath), colours.get());
    InkRows& ink = *pipeline.rows;
    result.width = ink.width();
    result.height = ink.height();
    result.threshold = pipeline.threshold;
    if (pipeline.orientation != 1) progress.orientationApplied(pipeline.orientation);
    if (pipeline.threshold != 0) progress.thresholdChosen(pipeline.threshold);

    // Refused before the file is begun.
    correction.emplace(sheetCorrection(options.transform, ink.width(), ink.height()));
    if (options.reading.readText && options.reading.output == OutputMode::Centerline)
      reader = std::make_unique<text::TextReader>(options.text.languages);
    file = std::make_unique<SheetFile>(dxfPath, options, *correction, colours.get(), reader.get());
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
