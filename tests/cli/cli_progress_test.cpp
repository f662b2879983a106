// The progress and summary texts: durations, sizes, the estimate of the time
// left, and the line cut to the terminal's width.
#include "cli/cli_progress.h"

#include <gtest/gtest.h>

namespace rl {
namespace {

// Feeds the text helpers fixed inputs and compares the exact strings they return. Durations and
// sizes go through tables; the time left and the progress line come from a ProgressSnapshot filled
// in by hand, and the summary from a BatchTotals. Elapsed time and terminal width are plain values
// here, so no result depends on a clock or a real terminal, and the tests share no state.
TEST(CliProgress, Durations) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{0, "0 s"},
               {0.4, "0 s"},
               {44.6, "45 s"},
               {59.4, "59 s"},
               {60, "1 min 00 s"},
               {125, "2 min 05 s"},
               {3599.4, "59 min 59 s"},
               {3600, "1 h 00 min"},
               {11220, "3 h 07 min"},
               {-3, "0 s"}};
  // Seconds are rounded to whole ones, and from an hour on they are dropped: 11220 is 3 · 3600 + 7
  // · 60, so "3 h 07 min".
  for (const auto& c : cases) EXPECT_EQ(durationText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
}

TEST(CliProgress, Sizes) {
  const struct {
    std::int64_t bytes;
    const char* text;
  } cases[] = {{0, "0 B"},
               {999, "999 B"},
               {1000, "1.0 kB"},
               {1500, "1.5 kB"},
               {999949, "999.9 kB"},
               {999950, "1.0 MB"},
               {3600000000, "3.6 GB"},
               {181234567, "181.2 MB"},
               {1000000000000, "1.0 TB"}};
  // The unit follows the rounded value: 999950 bytes would round to 1000.0 kB and so reads 1.0 MB,
  // while 999949 still reads 999.9 kB.
  for (const auto& c : cases) EXPECT_EQ(byteText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(CliProgress, TimeLeftCountsUnopenedSheetsAsTheAverageHeight) {
  ProgressSnapshot s;
  s.sheetsTotal = 10;
  s.sheetsDone = 3;
  s.running = {{100, 1000}, {400, 1000}};  // 1500 rows left
  s.heightsSeen = 5 * 1000;                // 3 done + 2 running, 1000 rows each
  s.sheetsSeen = 5;
  // Matches the sheets above: 3 · 1000 rows done plus 100 and 400 of the running ones.
  s.rowsDone = 3500;
  s.elapsedSeconds = 35;  // 100 rows/s
  // 1500 + 5 waiting sheets · 1000 rows = 6500 rows at 100 rows/s.
  ASSERT_TRUE(secondsLeft(s));
  EXPECT_DOUBLE_EQ(*secondsLeft(s), 65.0);
  EXPECT_EQ(progressLine(s, 200).toStdString(),
            "3/10 sheets | rows 100/1000 400/1000 | 100 rows/s | 1 min 05 s left");

  ProgressSnapshot start;
  start.sheetsTotal = 4;
  start.running = {{0, 500}};
  start.sheetsSeen = 1;
  start.heightsSeen = 500;
  start.elapsedSeconds = 0.2;
  EXPECT_FALSE(secondsLeft(start)) << "no rate before the first rows";
  EXPECT_EQ(progressLine(start, 200).toStdString(), "0/4 sheets | rows 0/500");
}

TEST(CliProgress, LineIsCutToTheTerminal) {
  ProgressSnapshot s;
  s.sheetsTotal = 200;
  // Sixteen running sheets make the text longer than the widest terminal tried, so each width
  // forces a cut.
  for (int i = 0; i < 16; ++i) s.running.push_back({12345, 19866});
  for (const int columns : {80, 40, 1}) {
    const QString line = progressLine(s, columns);
    // One column stays free, so a single column leaves an empty line, which the prefix check below
    // accepts too.
    EXPECT_EQ(line.size(), columns - 1) << columns;
    EXPECT_TRUE(QString("0/200 sheets | rows 12345/19866").startsWith(line.left(30))) << line.toStdString();
  }
}

TEST(CliProgress, TheLineIsDrawnOnlyOnATerminalThatMovesTheCursor) {
  struct Case {
    bool quiet;
    bool terminal;
    const char* term;
    bool drawn;
  };
  const Case cases[] = {
      {false, true, "xterm-256color", true}, {false, true, "dumb", false}, {false, true, "", false},
      {false, false, "xterm", false},        {true, true, "xterm", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(progressLineWanted(c.quiet, c.terminal, QString::fromLatin1(c.term)), c.drawn)
        << c.quiet << c.terminal << c.term;
}

TEST(CliProgress, Summary) {
  BatchTotals t;
  t.sheets = 20;
  t.converted = 18;
  t.skipped = 1;
  t.failed = 1;
  t.entities = 1234567;
  t.bytes = 3600000000;
  t.seconds = 133;
  EXPECT_EQ(summaryLine(t).toStdString(),
            "20 sheets: 18 converted, 1 skipped, 1 failed | 1234567 entities | 3.6 GB | 2 min 13 s");
  BatchTotals one;
  one.sheets = 1;
  one.interrupted = 1;
  EXPECT_EQ(summaryLine(one).toStdString(), "1 sheet: 0 converted, 1 interrupted | 0 entities | 0 B | 0 s");
  BatchTotals stopped;
  stopped.sheets = 16;
  stopped.converted = 4;
  stopped.interrupted = 2;
  stopped.notStarted = 10;
  EXPECT_EQ(summaryLine(stopped).toStdString(),
            "16 sheets: 4 converted, 2 interrupted, 10 not started | 0 entities | 0 B | 0 s");
  BatchTotals left;
  left.sheets = 2;
  left.converted = 2;
  for (const auto& [found, end] : {std::pair{1u, " | 1 temporary file found beside the outputs"},
                                   {14u, " | 14 temporary files found beside the outputs"}}) {
    left.temporaries = found;
    EXPECT_EQ(summaryLine(left).toStdString(),
              std::string("2 sheets: 2 converted | 0 entities | 0 B | 0 s") + end);
  }
}

}  // namespace
}  // namespace rl
