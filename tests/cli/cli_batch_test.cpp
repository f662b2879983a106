// The batch over a fake pipeline: sheets spread over threads, the source
// opened once and handed to the conversion, failures and stops that leave no
// partial or temporary file, --skip-existing, options per sheet, and the
// progress the main thread sees.
#include "cli/cli_batch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "dxf/dxf_error.h"

namespace rl {
namespace {

using namespace std::chrono_literals;

// Waits for a condition another thread makes true; the limit only keeps a
// broken scheduler from hanging the suite.
class Gate {
 public:
  // The gate never closes again, so a thread that comes to wait() later passes at once. All
  // waiting threads are woken, since several sheets may be held at the same gate.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Returns false if the limit ran out first, which the tests record as a failure. The predicate
  // is checked before sleeping and after each wakeup, so neither an early open() nor a spurious
  // wakeup does harm.
  bool wait() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 20s, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Only its info() matters: the fake conversion never looks at pixels, so readRow leaves the buffer
// as it is.
class FakeSource : public RowSource {
 public:
  FakeSource(std::int32_t height, std::int32_t dotsPerMeter) {
    info_.width = 40;
    info_.height = height;
    info_.format = RowFormat::Bilevel;
    info_.dotsPerMeterX = info_.dotsPerMeterY = dotsPerMeter;
  }
  void readRow(std::uint8_t*) override {}
};

// A sheet of the fake pipeline, known by its image name.
struct FakeSheet {
  std::int32_t height = 200;
  std::int32_t dotsPerMeter = 0;
  bool unreadable = false;  // opening throws
  int breaksAtRow = -1;     // the conversion throws there, as truncated data does
  int diskFullAtRow = -1;   // the conversion's DXF writer throws there
  bool twoPasses = false;   // the conversion opens the image a second time
};

class FakePipeline {
 public:
  std::map<std::string, FakeSheet> sheets;
  // Runs on the worker thread without mutex_ held, so a test may block one sheet here while the
  // others carry on.
  std::function<void(const std::string& image, std::int32_t row)> atCheckpoint;

  std::unique_ptr<RowSource> open(const std::string& path) {
    {
      // The lock covers just the counter. An open that then fails is counted too.
      std::lock_guard lock(mutex_);
      ++opens[path];
    }
    const FakeSheet& s = sheets.at(path);
    if (s.unreadable) throw ImageError(ImageFault::NotAnImage);
    return std::make_unique<FakeSource>(s.height, s.dotsPerMeter);
  }

  // Writes "W H", a line a checkpoint and "EOF", as a DXF writer would.
  ConversionResult convert(const std::string& image, const RowSourceOpener& openSource,
                           const std::string& dxf, const ConversionOptions& options,
                           ConversionProgress& progress) {
    const int now = ++running_;
    {
      std::lock_guard lock(mutex_);
      mostAtOnce = std::max(mostAtOnce, now);
      optionsSeen[image] = options;
      dxfPaths[image] = dxf;
    }
    struct Leave {
      std::atomic<int>& n;
      ~Leave() { --n; }
    } leave{running_};
    const FakeSheet& s = sheets.at(image);
    std::unique_ptr<RowSource> source = openSource();
    if (s.twoPasses) source = openSource();
    std::ofstream out(dxf, std::ios::trunc);
    out << source->info().width << " " << source->info().height << "\n";
    ConversionResult result;
    for (std::int32_t row = 0; row < s.height; row += kCheckpointRows) {
      if (atCheckpoint) atCheckpoint(image, row);
      if (!progress.checkpoint(row)) {
        out << "EOF\n";
        return result;
      }
      if (row == s.diskFullAtRow) throw DxfError(DxfAction::Write, dxf, "No space left on device");
      if (row == s.breaksAtRow) {
        out.close();
        std::remove(dxf.c_str());
        throw ImageError(ImageFault::Truncated, row);
      }
      out << row << "\n";
    }
    out << "EOF\n";
    out.close();
    result.finished = true;
    result.width = source->info().width;
    result.height = s.height;
    result.entities = s.height;
    result.bytes = QFileInfo(QFile::decodeName(dxf.c_str())).size();
    return result;
  }

  // Guards the records below during a run. The tests read them without it, after Run() has
  // returned.
  std::mutex mutex_;
  std::map<std::string, int> opens;
  std::map<std::string, ConversionOptions> optionsSeen;
  std::map<std::string, std::string> dxfPaths;
  int mostAtOnce = 0;

 private:
  std::atomic<int> running_{0};
};

// Neither callback takes a lock, so the batch must not call them from two threads at once.
class Recorder : public BatchListener {
 public:
  void sheetDone(const SheetOutcome& o) override { outcomes.push_back(o); }
  void progress(const ProgressSnapshot& s) override {
    if (onProgress) onProgress(s);
  }
  std::vector<SheetOutcome> outcomes;
  std::function<void(const ProgressSnapshot&)> onProgress;

  // The reference points into "outcomes" and holds until another outcome is added. A sheet without
  // an outcome throws, which fails the test and names the image.
  const SheetOutcome& Of(const QString& image) const {
    for (const SheetOutcome& o : outcomes)
      if (o.job.image == image) return o;
    throw std::runtime_error("no outcome for " + image.toStdString());
  }
};

class CliBatchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Sheets named name.tif whose DXF files go into the scratch folder.
  void addSheet(const QString& name, FakeSheet sheet = {}) {
    const QString image = name + ".tif";
    fake_.sheets[image.toStdString()] = sheet;
    setup_.jobs.push_back({image, dir_.filePath(name + ".dxf")});
  }
  // Hooks the fake pipeline into the setup and runs the batch to its end. The number of threads is
  // the argument's; a stop condition set by the test is kept, and without one the run is never
  // stopped.
  BatchTotals Run(int threads = 1) {
    setup_.threads = threads;
    setup_.open = [this](const std::string& path) { return fake_.open(path); };
    setup_.convert = [this](const RowSourceOpener& open, const std::string& dxf, const ConversionOptions& o,
                            ConversionProgress& p) {
      // The image is the one whose temporary file this is.
      std::string image;
      // The conversion is told only the path to write, so the image is found through the temporary
      // name: output b.dxf is written as "/.b.dxf.rl-" and a suffix. The leading "/." makes the
      // whole name match, so "b.dxf" isn't found in the temporary file of "bb.dxf".
      for (const SheetJob& j : setup_.jobs)
        if (dxf.find("/." + QFileInfo(j.output).fileName().toStdString() + ".rl-") != std::string::npos)
          image = j.image.toStdString();
      return fake_.convert(image, open, dxf, o, p);
    };
    if (!setup_.stopRequested) setup_.stopRequested = [] { return false; };
    return runBatch(setup_, recorder_, 1ms);
  }
  // The marker keeps a file that isn't there apart from one that is empty.
  QByteArray Dxf(const QString& name) const {
    QFile f(dir_.filePath(name + ".dxf"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Hidden files are included because the temporary names begin with a dot; without that flag a
  // leftover would go unnoticed.
  QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  // Builds the text a finished fake conversion writes and must be kept in step with it. With
  // checkpoints 50 rows apart, height 100 gives "40 100", "0", "50" and "EOF", a line each.
  static QByteArray Whole(std::int32_t height) {
    QByteArray text = "40 " + QByteArray::number(height) + "\n";
    for (int row = 0; row < height; row += kCheckpointRows) text += QByteArray::number(row) + "\n";
    return text + "EOF\n";
  }

  QTemporaryDir dir_;
  FakePipeline fake_;
  BatchSetup setup_;
  Recorder recorder_;
};

TEST_F(CliBatchTest, SheetsSpreadOverTheThreadsEachConvertedOnce) {
  // Names run from s00 to s11 and heights from 100 to 650, so a drawing that ended up under
  // another sheet's name would show.
  for (int i = 0; i < 12; ++i) addSheet(QStringLiteral("s%1").arg(i, 2, 10, QChar('0')), {100 + 50 * i});
  // The first three sheets wait for each other: only three threads let them meet.
  std::atomic<int> arrived{0};
  Gate allThree;
  std::atomic<bool> met{true};
  fake_.atCheckpoint = [&](const std::string&, std::int32_t row) {
    // Only the first checkpoint of the first three sheets takes part; later sheets find the count
    // at 3 and pass straight through.
    if (row != 0 || arrived >= 3) return;
    // The atomic increment gives each sheet its own number, so exactly one of them sees 3 and
    // opens the gate for all. With fewer threads the gate would stay shut until its limit and
    // "met" would turn false.
    if (++arrived == 3) allThree.open();
    if (!allThree.wait()) met = false;
  };
  const BatchTotals totals = Run(3);
  EXPECT_TRUE(met);
  // Checks both directions: three sheets did run together, and never more than the threads asked
  // for.
  EXPECT_EQ(fake_.mostAtOnce, 3);
  EXPECT_EQ(totals.sheets, 12);
  EXPECT_EQ(totals.converted, 12);
  EXPECT_EQ(recorder_.outcomes.size(), 12u);
  std::int64_t entities = 0;
  for (int i = 0; i < 12; ++i) {
    const QString name = QStringLiteral("s%1").arg(i, 2, 10, QChar('0'));
    const SheetOutcome& o = recorder_.Of(name + ".tif");
    EXPECT_EQ(o.status, SheetStatus::Converted);
    EXPECT_EQ(o.height, 100 + 50 * i);
    EXPECT_EQ(o.width, 40);
    EXPECT_EQ(o.bytes, Dxf(name).size());
    EXPECT_TRUE(o.error.isEmpty());
    EXPECT_EQ(Dxf(name), Whole(100 + 50 * i));
    EXPECT_EQ(fake_.opens[(name + ".tif").toStdString()], 1) << "the first open serves the conversion";
    entities += o.entities;
  }
  EXPECT_EQ(totals.entities, entities);
  // Twelve drawings and nothing else, so no temporary file outlived its sheet.
  EXPECT_EQ(Files().size(), 12) << Files().join(' ').toStdString();
}

TEST_F(CliBatchTest, ASecondPassReopensTheImage) {
  addSheet("twice", {.twoPasses = true});
  Run();
  EXPECT_EQ(recorder_.Of("twice.tif").status, SheetStatus::Converted);
  // One open by the batch, which serves the first pass, and one for the second pass.
  EXPECT_EQ(fake_.opens["twice.tif"], 2);
}

TEST_F(CliBatchTest, FailingSheetsLeaveNoFileAndTheOthersGoOn) {
  addSheet("a");
  addSheet("b", {.height = 400, .breaksAtRow = 150});
  addSheet("c");
  addSheet("d", {.unreadable = true});
  addSheet("e");
  // A DXF file from an earlier run of a sheet that now fails stays as it was.
  {
    QFile old(dir_.filePath("b.dxf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier drawing");
  }
  const BatchTotals totals = Run(2);
  EXPECT_EQ(totals.converted, 3);
  EXPECT_EQ(totals.failed, 2);
  for (const char* name : {"a", "c", "e"}) EXPECT_EQ(Dxf(name), Whole(200)) << name;
  EXPECT_EQ(Dxf("b"), "earlier drawing");
  EXPECT_EQ(Dxf("d"), "<missing>");
  EXPECT_EQ(Files(), QStringList({"a.dxf", "b.dxf", "c.dxf", "e.dxf"}));

  const SheetOutcome& b = recorder_.Of("b.tif");
  EXPECT_EQ(b.status, SheetStatus::Failed);
  EXPECT_EQ(b.error.toStdString(), imageErrorCause(ImageFault::Truncated, 150, {}));
  EXPECT_EQ(b.height, 400);
  EXPECT_EQ(b.bytes, -1);
  const SheetOutcome& d = recorder_.Of("d.tif");
  EXPECT_EQ(d.status, SheetStatus::Failed);
  EXPECT_EQ(d.error.toStdString(), imageErrorCause(ImageFault::NotAnImage, -1, {}));
  EXPECT_EQ(d.width, -1) << "never read";
}

// The user never sees the temporary name: failures name the DXF file.
TEST_F(CliBatchTest, AnUnwritableOutputFailsItsSheetOnlyNamingTheDxfFile) {
  addSheet("a");
  setup_.jobs.push_back({"b.tif", dir_.filePath("missing/b.dxf")});
  fake_.sheets["b.tif"] = {};
  addSheet("c", {.diskFullAtRow = 100});
  Run();
  EXPECT_EQ(recorder_.Of("a.tif").status, SheetStatus::Converted);
  const SheetOutcome& b = recorder_.Of("b.tif");
  EXPECT_EQ(b.status, SheetStatus::Failed);
  EXPECT_EQ(b.error, "Cannot create " + dir_.filePath("missing/b.dxf") + ": " + std::strerror(ENOENT));
  const SheetOutcome& c = recorder_.Of("c.tif");
  EXPECT_EQ(c.status, SheetStatus::Failed);
  EXPECT_EQ(c.error, "Cannot write " + dir_.filePath("c.dxf") + ": No space left on device");
  EXPECT_EQ(c.fault, "dxf");
  EXPECT_EQ(Files(), QStringList({"a.dxf"}));
}

TEST_F(CliBatchTest, AStopEndsTheRunningSheetsAndStartsNoOther) {
  for (const char* name : {"a", "b", "c", "d"}) addSheet(name, {.height = 500});
  {
    QFile old(dir_.filePath("b.dxf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier drawing");
  }
  std::atomic<bool> stop{false};
  setup_.stopRequested = [&] { return stop.load(); };
  // One thread makes the order certain: a is finished, b is running, c and d are waiting. The flag
  // is set just before b reports row 200, so that very checkpoint ends it.
  fake_.atCheckpoint = [&](const std::string& image, std::int32_t row) {
    if (image == "b.tif" && row == 200) stop = true;  // the signal arrives while b converts
  };
  const BatchTotals totals = Run(1);
  EXPECT_EQ(totals.converted, 1);
  EXPECT_EQ(totals.interrupted, 1);
  EXPECT_EQ(totals.notStarted, 2) << "c and d never start";
  // Sheets that never ran are reported to the listener as well, so the outcomes add up to the
  // jobs: one converted, one interrupted, two not started.
  ASSERT_EQ(recorder_.outcomes.size(), 4u) << "every sheet accounted for";
  EXPECT_EQ(recorder_.Of("b.tif").status, SheetStatus::Interrupted);
  EXPECT_EQ(recorder_.Of("c.tif").status, SheetStatus::NotStarted);
  EXPECT_EQ(recorder_.Of("d.tif").status, SheetStatus::NotStarted);
  EXPECT_EQ(Dxf("a"), Whole(500));
  EXPECT_EQ(Dxf("b"), "earlier drawing");
  EXPECT_EQ(Files(), QStringList({"a.dxf", "b.dxf"})) << "no temporary file";
  EXPECT_EQ(fake_.opens.count("c.tif"), 0u);
}

TEST_F(CliBatchTest, SkipExistingLeavesThoseSheetsUnread) {
  addSheet("a");
  addSheet("b");
  {
    QFile old(dir_.filePath("a.dxf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier drawing");
  }
  setup_.skipExisting = true;
  const BatchTotals totals = Run();
  EXPECT_EQ(totals.skipped, 1);
  EXPECT_EQ(totals.converted, 1);
  EXPECT_EQ(recorder_.Of("a.tif").status, SheetStatus::Skipped);
  // The existing DXF file alone decides; the image isn't even opened.
  EXPECT_EQ(fake_.opens.count("a.tif"), 0u);
  EXPECT_EQ(Dxf("a"), "earlier drawing");
  EXPECT_EQ(Dxf("b"), Whole(200));
}

TEST_F(CliBatchTest, OptionsAreCompletedPerSheet) {
  addSheet("scan400", {.height = 300, .dotsPerMeter = 15748});
  addSheet("noresolution", {.height = 300});
  setup_.options.correction = CorrectionSource::Millimetres;
  setup_.options.speckSize = 4;
  Run();
  const ConversionOptions& o = fake_.optionsSeen["scan400.tif"];
  EXPECT_EQ(o.transform, millimetreTransform(400, 400, 300));
  EXPECT_EQ(o.reading, (ReadingOptions{WhiteRule{}, 4, DrawingUnit::Millimetre}));
  const SheetOutcome& none = recorder_.Of("noresolution.tif");
  EXPECT_EQ(none.status, SheetStatus::Failed);
  EXPECT_TRUE(none.error.contains("resolution"));
  EXPECT_EQ(fake_.optionsSeen.count("noresolution.tif"), 0u);
  EXPECT_EQ(Dxf("noresolution"), "<missing>");
}

// Each sheet's trace takes its share of the cores, so that the sheets at
// once never ask for more threads than there are cores.
TEST_F(CliBatchTest, EachSheetsTraceTakesItsShareOfTheCores) {
  const struct {
    int cores, threads, sheets, traceThreads;
  } cases[] = {
      {15, 4, 12, 3}, {15, 4, 2, 7}, {2, 8, 10, 1}, {8, 1, 3, 8}, {1, 1, 1, 1},
  };
  int run = 0;
  for (const auto& c : cases) {
    setup_.jobs.clear();
    const QString prefix = QStringLiteral("r%1s").arg(run++);
    for (int i = 0; i < c.sheets; ++i) addSheet(prefix + QString::number(i));
    setup_.cores = c.cores;
    Run(c.threads);
    for (int i = 0; i < c.sheets; ++i)
      EXPECT_EQ(fake_.optionsSeen[(prefix + QString::number(i) + ".tif").toStdString()].traceThreads,
                c.traceThreads)
          << c.cores << " cores, " << c.threads << " threads, " << c.sheets << " sheets";
  }
}

TEST_F(CliBatchTest, ProgressShowsTheRunningSheetsRows) {
  addSheet("done", {.height = 100});
  addSheet("long", {.height = 1000});
  Gate seen;
  std::atomic<bool> sawIt{true};
  fake_.atCheckpoint = [&](const std::string& image, std::int32_t row) {
    // Holds the long sheet before it reports row 350, so 300 stays the latest row until the
    // listener has seen it. Without the hold the sheet could finish between two snapshots.
    if (image == "long.tif" && row == 350 && !seen.wait()) sawIt = false;
  };
  ProgressSnapshot shown;
  recorder_.onProgress = [&](const ProgressSnapshot& s) {
    // Waits for the one moment in which "done" is finished and "long" stands at row 300. Earlier
    // snapshots are passed over.
    if (s.running.size() == 1 && s.running[0].row == 300 && s.sheetsDone == 1) {
      shown = s;
      seen.open();
    }
  };
  Run(1);
  EXPECT_TRUE(sawIt);
  EXPECT_EQ(shown.sheetsTotal, 2);
  EXPECT_EQ(shown.running[0].height, 1000);
  // The whole of the finished sheet plus the rows reported so far by the running one.
  EXPECT_EQ(shown.rowsDone, 100 + 300);
  EXPECT_EQ(shown.sheetsSeen, 2);
  // 100 and 1000: a sheet's full height counts once it has been opened, not only when it is
  // finished.
  EXPECT_EQ(shown.heightsSeen, 1100);
}

TEST_F(CliBatchTest, NoJobsEndsAtOnce) {
  // More threads than jobs, and no jobs at all: the run must still return, without reporting any
  // outcome.
  const BatchTotals totals = Run(4);
  EXPECT_EQ(totals.sheets, 0);
  EXPECT_TRUE(recorder_.outcomes.empty());
}

}  // namespace
}  // namespace rl
