#pragma once
// What the pipeline tests share: a progress that never stops the run, a
// file's bytes and lines, what a command (ezdxf) prints, and LibreCAD's printout.
#include <cstdint>
#include <string>
#include <vector>

#include "convert/conversion_pipeline.h"

namespace rl::testing {

class QuietProgress : public ConversionProgress {
 public:
  bool checkpoint(std::int32_t) override { return true; }
  bool stageCheckpoint(TraceStage, std::int64_t, std::int64_t) override { return true; }
};

// The file's bytes; empty when it cannot be read.
std::string readAll(const std::string& path);

// The file's lines (its group codes and values in turn), blanks trimmed.
std::vector<std::string> dxfLines(const std::string& dxf);

// What the shell command writes to its standard output; "popen failed" when
// it cannot be started.
std::string commandOutput(const std::string& command);

// LibreCAD's printout of the file (headless, into work/pdf): the first
// bytes of the PDF, "%PDF-" when it printed; else what went wrong.
std::string libreCadPrintout(const std::string& dxf, const std::string& work);

}  // namespace rl::testing
