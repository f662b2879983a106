#pragma once
// Runs a batch of sheets on several threads. Each sheet: its file is opened
// once to learn its size and resolution (that source then serves the
// conversion's first pass), its options are completed, and it is converted
// into a temporary file beside its DXF name, renamed when complete. A sheet
// that fails is reported and the others go on; a stop request ends every
// running sheet at its next checkpoint (removing its temporary file) and
// starts no new one.
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_jobs.h"
#include "cli/cli_options.h"
#include "cli/cli_progress.h"
#include "convert/conversion_pipeline.h"

namespace rl {

// NotStarted: a stop came before the sheet's turn; its file was not read.
enum class SheetStatus { Converted, Skipped, Failed, Interrupted, NotStarted };

struct SheetOutcome {
  SheetJob job;
  SheetStatus status = SheetStatus::Failed;
  std::int32_t width = -1;  // -1: not known (the file was not read)
  std::int32_t height = -1;
  std::int64_t entities = -1;  // -1: no DXF file written
  std::int64_t texts = -1;     // the TEXT among them
  std::int64_t bytes = -1;
  double seconds = 0;
  QString error;  // why it failed or stopped; empty for the others
  QString fault;  // the failure's kind ("image", "dxf", ...); empty when none is known
};

// The pipeline's two entry points, injected so that the scheduling can be
// tested without images.
using SourceOpener = std::function<std::unique_ptr<RowSource>(const std::string& path)>;
using SheetConverter = std::function<ConversionResult(const RowSourceOpener&, const std::string& dxfPath,
                                                      const ConversionOptions&, ConversionProgress&)>;

struct BatchSetup {
  std::vector<SheetJob> jobs;
  int threads = 1;  // sheets at once
  // The CPUs the batch may use: a sheet's trace takes its share of them, so
  // that the sheets at once never ask for more.
  int cores = 1;
  bool skipExisting = false;  // leave a sheet whose DXF file exists
  SheetOptionsRule options;
  SourceOpener open;
  SheetConverter convert;
  // Polled from every thread at each checkpoint and before each sheet.
  std::function<bool()> stopRequested;
};

class BatchListener {
 public:
  virtual ~BatchListener() = default;
  // Both are called on the thread that runs the batch.
  // A sheet has ended; in the order they end, the sheets a stop left
  // unstarted last.
  virtual void sheetDone(const SheetOutcome& outcome) = 0;
  // About every tick while sheets are converted.
  virtual void progress(const ProgressSnapshot& snapshot) = 0;
};

// Runs every job on min(threads, jobs) threads and returns when all have
// ended or, after a stop request, when the running ones have stopped; every
// job has then one outcome.
BatchTotals runBatch(const BatchSetup& setup, BatchListener& listener, std::chrono::milliseconds tick);

}  // namespace rl
