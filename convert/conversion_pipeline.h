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
#include "trace/centerline_trace.h"

namespace rl {

inline constexpr int kCheckpointRows = 50;

class ConversionProgress {
 public:
  virtual ~ConversionProgress() = default;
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
  // Asked by the stages that work long before a row reaches a checkpoint
  // (the automatic rule's first pass, a decoder's whole-image pass, speck
  // removal's look-ahead), every 50 rows or so, from any thread (the
  // read-ahead's too): true stops the run as a refused checkpoint does.
  virtual bool stopRequested() const { return false; }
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
// Throws Stopped (imaging/stop_check.h) when stop (null: none) says so.
// Given a spoolFolder, the automatic rule keeps its first pass's rows, and
// specks chosen from the sheet the measured ink, in an unlinked temporary
// file there (convert/row_spool.h) and opens the image once; without one, or
// when that file fails, it opens the image again.
InkPipeline openInkRows(const RowSourceOpener& open, const ReadingOptions& reading,
                        const StopCheck* stop = nullptr, const std::string& spoolFolder = {});

// Converts the image into the DXF file dxfPath (created or replaced, name
// taken as it is); the automatic rule's temporary file goes beside it. Throws ImageError when the image
// cannot be read, after closing and removing the DXF file it had begun; throws DxfError when the DXF file
// cannot be created or written (the file keeps what was written); throws PoleOnSheetError
// (convert/sheet_correction.h) before the file is begun when the projective map cannot map the sheet,
// and TextDataError (text/text_reader.h) before it when text is to be read without its language data.
// Text is read in the centre-line mode only.
ConversionResult convertImage(const RowSourceOpener& open, const std::string& dxfPath,
                              const ConversionOptions& options, ConversionProgress& progress);

}  // namespace rl
