#pragma once
// What the user sees of a batch: the progress line on a terminal, redrawn in
// place, and the summary line at the end. The texts are pure functions of a
// snapshot; TerminalLine does the drawing.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace rl {

struct RunningSheet {
  std::int32_t row = 0;  // rows converted so far
  std::int32_t height = 0;
};

struct ProgressSnapshot {
  int sheetsDone = 0;  // converted, skipped or failed
  int sheetsTotal = 0;
  std::vector<RunningSheet> running;
  std::int64_t rowsDone = 0;     // rows converted so far over every sheet
  std::int64_t heightsSeen = 0;  // the heights of every sheet opened so far
  int sheetsSeen = 0;            // and their number
  double elapsedSeconds = 0;
};

struct BatchTotals {
  int sheets = 0;
  int converted = 0;
  int skipped = 0;
  int failed = 0;
  int interrupted = 0;
  int notStarted = 0;         // left by a stop
  std::int64_t entities = 0;  // of the converted sheets
  std::int64_t bytes = 0;
  double seconds = 0;
  // Temporary files found beside the DXF files as the batch started.
  std::size_t temporaries = 0;
};

// Rows still to convert over rows converted a second: the sheets not yet
// opened count as the average height of those opened. nullopt before the
// first rows are done.
std::optional<double> secondsLeft(const ProgressSnapshot& s);

// "3/20 sheets | rows 8150/19866 1400/19866 | 8200 rows/s | 2 min 10 s left",
// cut to columns − 1 characters.
QString progressLine(const ProgressSnapshot& s, int columns);

// "20 sheets: 18 converted, 1 skipped, 1 failed | 1234567 entities | 3.6 GB | 2 min 13 s"
// (after a stop also "2 interrupted, 10 not started")
// (the counts that are 0 left out, but for converted), and when the batch
// found any, " | 3 temporary files found beside the outputs".
QString summaryLine(const BatchTotals& t);

// "45 s", "2 min 05 s", "3 h 07 min".
QString durationText(double seconds);
// Decimal units: "512 B", "1.5 kB", "3.6 GB".
QString byteText(std::int64_t bytes);

// Writes text in UTF-8 to stream, file names in it as their bytes
// (cli_names.h), and flushes it.
void printText(std::FILE* stream, const QString& text);

// Whether progress is drawn as a redrawn line: not --quiet, standard error a
// terminal, and one that moves the cursor (TERM set and not "dumb", as for
// Emacs' shell buffers or a terminal without capabilities).
bool progressLineWanted(bool quiet, bool stderrIsTerminal, const QString& term);

// The one line on standard error that progress redraws; writes nothing when
// disabled (progressLineWanted false).
class TerminalLine {
 public:
  explicit TerminalLine(bool enabled) : enabled_(enabled) {}
  bool enabled() const { return enabled_; }
  // Replaces the line's text, cut to the terminal's width.
  void show(const ProgressSnapshot& s);
  // Erases the line, before other text goes to the terminal and at the end.
  void clear();

 private:
  bool enabled_;
  bool shown_ = false;
};

}  // namespace rl
