#pragma once
// One conversion as a pipeline without globals:
//   row source → white rule → speck removal → runs or centre-line trace →
//   world mapping → DXF entities.
// The window's run and the command line both call convertImage; neither the
// image handle nor any other global state is touched here, so conversions
// may run on several threads at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "convert/conversion_options.h"
#include "imaging/row_source.h"
#include "layers/colour_ink.h"
#include "trace/centerline_trace.h"

namespace rl {

inline constexpr int kCheckpointRows = 50;

// What every stage of a conversion asks: the rows, the trace's stages and
// the long passes between them, so that the one progress reaches each stage
// as it is and a stop said by any of them unwinds the run as Stopped.
class ConversionProgress : public TraceProgress, public StopCheck {
 public:
  // The automatic rule chose threshold n; called before the first checkpoint.
  virtual void thresholdChosen(int /*n*/) {}
  // The image was stored turned and is read upright (TIFF orientation 2..8,
  // imaging/row_orientation.h); called before the first checkpoint.
  virtual void orientationApplied(int /*orientation*/) {}
  // Called before rows 0, 50, 100, ... are converted; false stops the run,
  // which then ends the file properly (epilogue) without those rows.
  virtual bool checkpoint(std::int32_t row) = 0;
  // The trace, after reading its rows, about every 20 ms of tracing and
  // writing; false stops the run as Checkpoint does.
  virtual bool stageCheckpoint(TraceStage /*stage*/, std::int64_t /*done*/, std::int64_t /*total*/) {
    return true;
  }
  // The trace's checkpoints: rows while reading, then the stage's own count.
  bool checkpoint(TraceStage stage, std::int64_t done, std::int64_t total) final {
    if (stage == TraceStage::Reading) return checkpoint(static_cast<std::int32_t>(done));
    return stageCheckpoint(stage, done, total);
  }
  // Asked by the stages that work long before a row reaches a checkpoint
  // (the automatic rule's first pass, a decoder's whole-image pass, speck
  // removal's look-ahead), every 50 rows or so, from any thread (the
  // read-ahead's too): true stops the run as a refused checkpoint does.
  bool stopRequested() const override { return false; }
};

struct ConversionResult {
  bool finished = false;  // false: stopped at a checkpoint
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int64_t entities = 0;  // TEXT too
  std::int64_t texts = 0;
  std::int64_t bytes = 0;  // size of the DXF file written
  int threshold = 0;       // the automatic rule's choice, 0 for the others
};

// Opens the image from its start; called once, or twice for the automatic
// rule (a first pass counts the lightness histogram) when its rows cannot be
// kept for the second, and once more for specks chosen from the sheet when
// its ink cannot be kept.
using RowSourceOpener = std::function<std::unique_ptr<RowSource>()>;

// The ink stages for a reading, over a read-ahead of the opened source. The
// automatic rule first counts the lightness histogram over a source of its
// own and becomes the fixed rule with Otsu's threshold. Specks chosen from
// the sheet (kSpeckSizeFromSheet) are measured over the sheet's ink
// (sheetSpecks), which is then filtered as it was kept.
struct InkPipeline {
  std::unique_ptr<InkRows> rows;
  int threshold = 0;    // the automatic rule's choice, 0 for the others
  int orientation = 1;  // the orientation the decoder turned the image out of
  SheetSpecks specks;   // the speck removal chosen from the sheet, when it was
};
// Throws Stopped (fault/stopped.h) when stop (null: none) says so.
// Given a spoolFolder, the automatic rule keeps its first pass's rows, and
// specks chosen from the sheet the measured ink, in an unlinked temporary
// file there (convert/row_spool.h) and opens the image once; without one, or
// when that file fails, it opens the image again.
// Given colours, the colours of the ink of the rows read (the last reading's)
// are kept there as they pass (convert/colour_tap.h); the spools keep
// lightness and bits only, so the image is then opened again.
InkPipeline openInkRows(const RowSourceOpener& open, const ReadingOptions& reading,
                        const StopCheck* stop = nullptr, const std::string& spoolFolder = {},
                        layers::InkColours* colours = nullptr);

// Converts the image into the DXF file dxfPath (created or replaced, name
// taken as it is); the automatic rule's temporary file goes beside it. Throws ImageError when the image
// cannot be read, after closing and removing the DXF file it had begun; throws DxfError when the DXF file
// cannot be created or written (the file keeps what was written); throws PoleOnSheetError
// (convert/sheet_correction.h) before the file is begun when the projective map cannot map the sheet,
// and TextDataError (text/text_reader.h) before it when text is to be read without its language data.
// Text and layers are the centre-line mode's only.
ConversionResult convertImage(const RowSourceOpener& open, const std::string& dxfPath,
                              const ConversionOptions& options, ConversionProgress& progress);

}  // namespace rl
