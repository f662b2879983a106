// The built program's command line as a child process without any display:
// exit statuses and messages as a table, a batch with failing sheets, an
// interrupted batch, resuming, shards, output names, and the corrections
// (--mm, --calibration, --calibration-of, the settings file beside the
// program) against --coefficients with the same numbers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "cli/cli_arguments.h"
#include "convert/conversion_options.h"
#include "fit/point_file.h"
#include "fit/transform_fit.h"
#include "record/image_record.h"
#include "settings/ini_file.h"
#include "settings/sections.h"
#include "tests/cli/cli_process.h"
#include "tests/imaging/fixture_writers.h"

namespace rl {
namespace {

using test::ProgramRun;
using test::runProgram;

const QString kProgram = QStringLiteral(RASTLINE2_PROGRAM);
// The last records of a DXF file, with CRLF line ends. A drawing that ends with them was written
// to its end, so the tests use endsWith(kEnd) to tell a whole file from a partial one.
constexpr char kEnd[] = "0\r\nENDSEC\r\n0\r\nEOF\r\n";

class CliProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  ProgramRun Run(const QStringList& arguments, const QString& stdinFile = {}) const {
    return runProgram(kProgram, arguments, dir_.path(), stdinFile);
  }
  QByteArray read(const QString& name) const {
    QFile f(Path(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  void Write(const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(Path(name)).path());
    ASSERT_TRUE(test::writeFile(Path(name), bytes)) << name.toStdString();
  }
  // A scan with runs of ink, near-white and colours; dots per metre 0 leaves
  // Qt's default resolution in the file.
  QString saveScan(const QString& name, int width, int height, unsigned seed, int dotsPerMeter = 0) const {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    std::mt19937 rng(seed);
    const QRgb ink[] = {qRgb(0, 0, 0), qRgb(255, 255, 254), qRgb(40, 90, 200)};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; x += 1 + static_cast<int>(rng() % 5))
        if (rng() % 3 == 0) image.setPixel(x, y, ink[rng() % 3]);
    if (dotsPerMeter > 0) {
      image.setDotsPerMeterX(dotsPerMeter);
      image.setDotsPerMeterY(dotsPerMeter);
    }
    QDir().mkpath(QFileInfo(Path(name)).path());
    EXPECT_TRUE(image.save(Path(name))) << name.toStdString();
    return name;
  }
  // Every file under the folder whose name starts with a period.
  QStringList Hidden() const {
    QStringList hidden;
    QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (QFileInfo(path).fileName().startsWith('.')) hidden << path;
    }
    return hidden;
  }
  // The report's sheet lines; its first line, the batch's, left out.
  static std::vector<QJsonObject> Report(const QByteArray& text) {
    std::vector<QJsonObject> lines;
    for (const QByteArray& line : text.split('\n'))
      if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
    EXPECT_TRUE(!lines.empty() && lines.front()["status"] == "started") << text.left(200).toStdString();
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }
  // Points that fix an affine transform, as a CSV file.
  void WritePoints(const QString& name) const {
    const std::vector<ControlPoint> points{
        {{0, 0}, {0, 100}, true}, {{30, 0}, {300, 100}, true}, {{0, 20}, {0, 0}, true}};
    Write(name, QByteArray::fromStdString(formatPoints(points, PointFileFormat::Csv)));
  }
  // A settings file holding a calibration of image.
  void WriteSettings(const QByteArray& localName, const QString& image) const {
    const QString scratch = Path("scratch.Ini");
    {
      IniFile ini(scratch);
      writeCoefficients(ini, image, {2, 0, 0, 5, 0, -2, 0, 100});
    }
    ASSERT_EQ(::rename(QFile::encodeName(scratch).constData(), localName.constData()), 0);
  }

  QTemporaryDir dir_;
};

TEST_F(CliProgramTest, ExitStatusesAndMessages) {
  saveScan("a.png", 30, 20, 1);
  const struct {
    QStringList arguments;
    int exitCode;
    const char* inOut;  // "" when standard output must stay empty
    const char* inErr;  // "" when standard error must stay empty
  } cases[] = {
      // The windows, where there is no display.
      {{},
       2,
       "",
       "no display to open the windows on (DISPLAY and WAYLAND_DISPLAY are not set); the "
       "command line needs none: see 'rastline2 --help'"},
      {{"--help"}, 0, "convert [OPTIONS] IMAGE...", ""},
      {{"--version"}, 0, "rastline2 " RASTLINE_VERSION "\n", ""},
      {{"convert", "--help"}, 0, "--calibration-of", ""},
      {{"frobnicate"}, 2, "", "unknown command 'frobnicate'"},
      {{"--frobnicate"}, 2, "", "frobnicate"},
      {{"convert"}, 2, "", "no image"},
      {{"convert", "--nope", "a.png"}, 2, "", "nope"},
      {{"convert", "--jobs", "x", "a.png"}, 2, "", "--jobs"},
      {{"convert", "--white", "300", "a.png"}, 2, "", "--white"},
      {{"convert", "--shard", "0/2", "a.png"}, 2, "", "--shard"},
      {{"convert", "--mm", "--coefficients", "1,0,0,0,0,1,0,0", "a.png"}, 2, "", "exclude each other"},
      {{"convert", "-o", "x.dxf", "a.png", "b.png"}, 2, "", "one image"},
      {{"convert", "a.png", "./a.png"}, 0, "1 sheet: 1 converted |", "a.png: listed twice, converted once"},
      {{"convert", "--files-from", "missing.txt"}, 2, "", "cannot read the list missing.txt"},
      {{"convert", "--report", "nowhere/r.jsonl", "a.png"}, 2, "", "cannot write the report"},
      {{"convert", "--report", "/dev/full", "a.png"},
       2,
       "",
       "cannot write the report /dev/full: Not a regular file"},
      {{"convert", "--calibration", "--settings", "missing.Ini", "a.png"},
       2,
       "",
       "missing.Ini does not exist"},
      {{"convert", "--calibration", "--settings", ".", "a.png"},
       2,
       "",
       "cannot read the settings file .: Is a directory"},
      {{"convert", "--output-dir", "a.png/sub", "a.png"},
       2,
       "",
       "cannot write into the folder a.png/sub: Not a directory"},
      {{"convert", "-o", "a.png/x.dxf", "a.png"},
       2,
       "",
       "cannot write into the folder a.png: Not a directory"},
      {{"convert", "missing.png"}, 1, "1 sheet: 0 converted, 1 failed", "missing.png"},
      {{"convert", "a.png"}, 0, "1 sheet: 1 converted |", ""},
      {{"convert", "--quiet", "a.png"}, 0, "", ""},
  };
  for (const auto& c : cases) {
    QFile::remove(Path("a.dxf"));
    const ProgramRun run = Run(c.arguments);
    const std::string words = c.arguments.join(' ').toStdString();
    EXPECT_EQ(run.exitCode, c.exitCode) << words << "\n" << run.err.toStdString();
    // An empty expectation means an empty stream.
    EXPECT_TRUE(*c.inOut ? run.out.contains(c.inOut) : run.out.isEmpty()) << words << "\n"
                                                                          << run.out.toStdString();
    EXPECT_TRUE(*c.inErr ? run.err.contains(c.inErr) : run.err.isEmpty()) << words << "\n"
                                                                          << run.err.toStdString();
    // A usage error converts nothing; a.png alone is converted otherwise.
    EXPECT_EQ(QFile::exists(Path("a.dxf")), c.exitCode != 2 && c.arguments.contains("a.png")) << words;
  }
}

// Nor does a DXF file, through a link.
TEST_F(CliProgramTest, AReportNeverReplacesAnInput) {
  saveScan("a.png", 30, 20, 1);
  saveScan("b.png", 30, 20, 2);
  Write("list.txt", "a.png\nb.png\n");
  WritePoints("pts.csv");
  WriteSettings(QFile::encodeName(Path("set.Ini")), "a.png");
  // A BigTIFF's first bytes, as the shell's pattern would name it.
  Write("big.tif", QByteArray("II+\0\x08\0\0\0", 8) + QByteArray(8, '\0'));
  ASSERT_EQ(::symlink("list.txt", QFile::encodeName(Path("lnk.txt")).constData()), 0);
  ASSERT_EQ(::link(QFile::encodeName(Path("list.txt")).constData(),
                   QFile::encodeName(Path("hard.txt")).constData()),
            0);
  ASSERT_EQ(::symlink("pts.csv", QFile::encodeName(Path("c.dxf")).constData()), 0);
  saveScan("c.png", 30, 20, 3);
  const QStringList kept = {"a.png", "list.txt", "pts.csv", "set.Ini", "big.tif"};
  QList<QByteArray> before;
  for (const QString& name : kept) before << read(name);
  const struct {
    QStringList arguments;
    const char* inErr;
  } cases[] = {
      // The shell's expansion of --report scans/*.png: the first scan is the report's name.
      {{"--mm", "--report", "a.png", "b.png"}, "the report 'a.png' would replace an image"},
      {{"--mm", "--report", "big.tif", "b.png"}, "the report 'big.tif' would replace an image"},
      {{"--report", "a.png", "a.png"}, "would replace the image 'a.png'"},
      {{"--files-from", "list.txt", "--report", "list.txt"}, "would replace the list 'list.txt'"},
      {{"--files-from", "list.txt", "--report", "lnk.txt"}, "would replace the list 'list.txt'"},
      {{"--files-from", "list.txt", "--report", "hard.txt"}, "would replace the list 'list.txt'"},
      {{"--points", "pts.csv", "--transform", "affine", "--report", "pts.csv", "b.png"},
       "would replace the points file 'pts.csv'"},
      {{"--calibration-of", "a.png", "--settings", "set.Ini", "--report", "set.Ini", "b.png"},
       "would replace the settings file 'set.Ini'"},
      {{"--calibration", "--settings", "set.Ini", "--report", "set.Ini", "a.png"},
       "would replace the settings file 'set.Ini'"},
      {{"--points", "pts.csv", "--transform", "affine", "b.png", "c.png"},
       "the DXF file of 'c.png' would replace the points file 'pts.csv'"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Run(QStringList{"convert"} + c.arguments);
    const std::string words = c.arguments.join(' ').toStdString();
    EXPECT_EQ(run.exitCode, 2) << words;
    EXPECT_TRUE(run.err.contains(c.inErr)) << words << "\n" << run.err.toStdString();
    for (qsizetype i = 0; i < kept.size(); ++i)
      EXPECT_EQ(read(kept[i]), before[i]) << words << ": " << kept[i].toStdString();
    EXPECT_TRUE(QFileInfo(Path("lnk.txt")).isSymLink() && QFileInfo(Path("c.dxf")).isSymLink()) << words;
    for (const char* dxf : {"a.dxf", "b.dxf"}) EXPECT_FALSE(QFile::exists(Path(dxf))) << words;
  }
}

// What can hold no file is refused before any sheet, with the reason; a FIFO
// without a reader is not waited for.
TEST_F(CliProgramTest, OutputsAndReportsThatAreNoRegularFileAreRefused) {
  saveScan("a.png", 30, 20, 1);
  saveScan("b.png", 30, 20, 2);
  for (const char* fifo : {"fifo", "b.dxf"})
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(fifo)).constData(), 0600), 0);
  ASSERT_EQ(::symlink("loop.dxf", QFile::encodeName(Path("loop.dxf")).constData()), 0);
  const struct {
    QStringList arguments;
    const char* inErr;
  } cases[] = {
      {{"--report", "fifo", "a.png"}, "cannot write the report fifo: Not a regular file"},
      {{"--report", "/dev/null", "a.png"}, "cannot write the report /dev/null: Not a regular file"},
      {{"--report", "loop.dxf", "a.png"},
       "cannot write the report loop.dxf: Too many levels of symbolic links"},
      {{"-o", "fifo", "a.png"}, "cannot write the DXF file fifo: Not a regular file"},
      {{"-o", "/dev/full", "a.png"}, "cannot write the DXF file /dev/full: Not a regular file"},
      {{"-o", "/dev/null", "a.png"}, "cannot write the DXF file /dev/null: Not a regular file"},
      {{"-o", "loop.dxf", "a.png"}, "cannot write the DXF file loop.dxf: Too many levels of symbolic links"},
      {{"a.png", "b.png"}, "cannot write the DXF file 'b.dxf': Not a regular file"},
  };
  for (const auto& c : cases) {
    const std::string words = c.arguments.join(' ').toStdString();
    test::RunningProgram program(kProgram, QStringList{"convert"} + c.arguments, dir_.path());
    for (int waited = 0; program.running() && waited < 100; ++waited) QThread::msleep(50);
    const bool blocked = program.running();
    if (blocked) ::kill(program.pid(), SIGKILL);
    const ProgramRun run = program.wait();
    EXPECT_FALSE(blocked) << words;
    EXPECT_EQ(run.exitCode, 2) << words;
    EXPECT_TRUE(run.err.contains(c.inErr)) << words << "\n" << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("a.dxf"))) << words;
    for (const char* written : {"/dev/full.dxf", "/dev/null.dxf"}) {
      EXPECT_FALSE(QFile::exists(written)) << words;
      QFile::remove(written);
    }
  }
  for (const char* fifo : {"fifo", "b.dxf"}) {
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(Path(fifo)).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << fifo;
  }
}

// Found at the start, as an unwritable folder is, and never named by the
// temporary file's name.
TEST_F(CliProgramTest, OutputNamesTooLongAreFoundBeforeAnySheet) {
  saveScan("a.png", 30, 20, 1);
  // A folder whose DXF file's name fits the longest path, but not its temporary name.
  QString deep = QStringLiteral("deep");
  while (deep.size() < PATH_MAX - 200) deep += "/" + QString(100, 'd');
  deep += "/" + QString(PATH_MAX - deep.size() - 12, 'd');
  const struct {
    QStringList arguments;
    QString output;
  } cases[] = {
      {{"-o", QString(252, 'n') + ".dxf", "a.png"}, QString(252, 'n') + ".dxf"},
      {{"--output-dir", deep, "a.png"}, deep + "/a.dxf"},
  };
  for (const auto& c : cases) {
    ASSERT_LT(c.output.size(), PATH_MAX);
    const ProgramRun run = Run(QStringList{"convert"} + c.arguments);
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("File name too long")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.output.toUtf8())) << run.err.left(300).toStdString();
    EXPECT_FALSE(run.err.contains(".rl-")) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << "no sheet: " << run.out.toStdString();
  }
  // Paths past PATH_MAX, which QTemporaryDir cannot remove.
  ASSERT_EQ(runProgram("/bin/rm", {"-rf", "deep"}, dir_.path()).exitCode, 0);
}

// Left by killed batches or of batches at work on other machines: counted
// in the summary and the report, never removed.
TEST_F(CliProgramTest, TemporaryFilesBesideTheOutputsAreCounted) {
  saveScan("a.png", 30, 20, 1);
  saveScan("b.png", 30, 20, 2);
  for (const char* name :
       {"out/.a.dxf.rl-Ab3xYz", "out/.a.dxf.rl-Q1w2E3", "out/.old.dxf.rl-000000", ".a.dxf.rl-zzzzzz"})
    Write(name, "half a drawing");
  const ProgramRun run = Run({"convert", "--output-dir", "out", "--report", "r.jsonl", "a.png", "b.png"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(" | 3 temporary files found beside the outputs\n")) << run.out.toStdString();
  const QJsonObject start = QJsonDocument::fromJson(read("r.jsonl").split('\n').front()).object();
  EXPECT_EQ(start["status"].toString(), "started");
  EXPECT_EQ(start["sheets"].toInteger(), 2);
  EXPECT_EQ(start["temporaries"].toInteger(), 3);
  EXPECT_EQ(Report(read("r.jsonl")).size(), 2u);
  EXPECT_EQ(Hidden().size(), 4) << "none removed: " << Hidden().join(' ').toStdString();

  const ProgramRun beside = Run({"convert", "a.png"});
  EXPECT_TRUE(beside.out.contains(" | 1 temporary file found beside the outputs\n"))
      << beside.out.toStdString();

  // The README's recipe, once no batch runs, on files older than a day.
  Write("out/.a.dxf.rl-short", "not ours");
  for (const QString& name : Hidden() + QStringList{Path("out/a.dxf")}) {
    const struct timeval old[2] = {{std::time(nullptr) - 2 * 86400, 0}, {std::time(nullptr) - 2 * 86400, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(name).constData(), old), 0);
  }
  const ProgramRun removed = runProgram(
      QStringLiteral("/bin/sh"),
      {"-c",
       "find out -type f -name '.*.rl-[A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9][A-Za-z0-9]' "
       "-mmin +1440 -print -delete"},
      dir_.path());
  EXPECT_EQ(removed.exitCode, 0) << removed.err.toStdString();
  EXPECT_EQ(removed.out.count('\n'), 3) << removed.out.toStdString();
  QStringList left = Hidden();
  left.sort();
  EXPECT_EQ(left, QStringList({Path(".a.dxf.rl-zzzzzz"), Path("out/.a.dxf.rl-short")}))
      << left.join(' ').toStdString();
  EXPECT_TRUE(QFile::exists(Path("out/a.dxf")));
}

// A report that stops taking lines (here past the file-size limit) is named
// with its reason, and the batch did not do all it was asked.
TEST_F(CliProgramTest, AReportThatCannotBeWrittenInFullEndsWithStatus1) {
  for (int i = 0; i < 30; ++i) saveScan(QStringLiteral("s%1.png").arg(i, 2, 10, QChar('0')), 3, 2, i);
  const ProgramRun run = runProgram(
      QStringLiteral("/bin/sh"),
      {"-c", "ulimit -f 8 && exec \"$0\" convert --jobs 1 --report r.jsonl s*.png", kProgram}, dir_.path());
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("30 sheets: 30 converted |")) << run.out.toStdString();
  EXPECT_EQ(run.err, QByteArray("rastline2: the report cannot be written: ") + std::strerror(EFBIG) + "\n");
}

// The windows show an image's fault in Japanese; the command line and its
// report tell it in English, as every other failure.
TEST_F(CliProgramTest, ImageFaultsAreToldInEnglish) {
  Write("text.png", "not an image\n");
  const ProgramRun run = Run({"convert", "--report", "report.jsonl", "missing.png", "text.png"});
  EXPECT_EQ(run.exitCode, 1);
  const QByteArray missing = "missing.png: cannot open the file (No such file or directory)";
  const QByteArray text = "text.png: not an image file";
  EXPECT_TRUE(run.err.contains("rastline2: " + missing + "\n")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("rastline2: " + text + "\n")) << run.err.toStdString();
  QStringList errors;
  for (const QJsonObject& line : Report(read("report.jsonl")))
    errors << line["image"].toString() + ": " + line["error"].toString();
  errors.sort();
  EXPECT_EQ(errors, QStringList({QString::fromUtf8(missing), QString::fromUtf8(text)}));
}

TEST_F(CliProgramTest, FailingSheetsInABatchLeaveNoFileAndTheOthersAreConverted) {
  saveScan("a.png", 200, 300, 1);
  saveScan("c.png", 200, 300, 3);
  // b: a PNG cut in the middle of its pixel data; d: no image at all.
  const QString b = saveScan("b.png", 400, 2000, 2);
  QByteArray bytes = read(b);
  // Half the file still has the PNG signature and the header with the size, so b.png begins as a
  // valid image and its fault lies further on, while d.png is wrong from its first byte. A fault
  // found that late may come after output has begun, hence the check for leftover temporary files
  // below.
  bytes.truncate(bytes.size() / 2);
  Write(b, bytes);
  Write("d.png", "not an image\n");

  const ProgramRun run =
      Run({"convert", "--jobs", "2", "--report", "report.jsonl", "d.png", "c.png", "b.png", "a.png"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("rastline2: b.png: ")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("rastline2: d.png: ")) << run.err.toStdString();
  // One line per failed sheet and nothing else: a library warning or a repeated message would
  // raise the count.
  EXPECT_EQ(run.err.count('\n'), 2) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("4 sheets: 2 converted, 2 failed")) << run.out.toStdString();
  for (const char* name : {"a.dxf", "c.dxf"}) EXPECT_TRUE(read(name).endsWith(kEnd)) << name;
  for (const char* name : {"b.dxf", "d.dxf"}) EXPECT_FALSE(QFile::exists(Path(name))) << name;
  EXPECT_TRUE(Hidden().isEmpty()) << Hidden().join(' ').toStdString();

  const std::vector<QJsonObject> report = Report(read("report.jsonl"));
  ASSERT_EQ(report.size(), 4u);
  // The expectations go by image name and not by position, because with two jobs the sheets need
  // not finish in the order given.
  for (const QJsonObject& line : report) {
    const QString image = line["image"].toString();
    const bool converted = image == "a.png" || image == "c.png";
    EXPECT_EQ(line["status"].toString(), converted ? "converted" : "failed") << image.toStdString();
    // A key that is absent reads as undefined, for which isNull() is false. A converted sheet must
    // therefore carry "error" explicitly as null.
    EXPECT_EQ(line["error"].isNull(), converted);
    EXPECT_EQ(line["fault"].toString(), converted ? "" : "image") << image.toStdString();
    EXPECT_EQ(line["output"].toString(), QString(image).replace(".png", ".dxf"));
    if (converted) {
      EXPECT_EQ(line["width"].toInteger(), 200);
      EXPECT_EQ(line["height"].toInteger(), 300);
      EXPECT_EQ(line["bytes"].toInteger(), read(line["output"].toString()).size());
      EXPECT_GT(line["entities"].toInteger(), 0);
    }
  }
}

// A sheet large enough to be caught converting: 500 runs in each of 40 000 rows.
class CliInterruptTest : public CliProgramTest {
 protected:
  // The large image is costly to make, so it is built once for the suite and not in SetUp(). This
  // runs before a fixture object exists, which is why the folder is held by a static pointer and
  // deleted in TearDownTestSuite().
  static void SetUpTestSuite() {
    large_ = new QTemporaryDir;
    QImage image(4000, 40000, QImage::Format_Mono);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    for (int y = 0; y < image.height(); ++y) {
      uchar* row = image.scanLine(y);
      // Format_Mono keeps eight pixels in a byte, the leftmost in the highest bit. 0x80 makes that
      // one black (index 1) and leaves seven white, so the 4000 / 8 = 500 bytes of a row give 500
      // separate runs, 20 million in the whole image.
      for (int x = 0; x < image.width() / 8; ++x) row[x] = 0x80;
    }
    ASSERT_TRUE(image.save(large_->filePath("b_large.png")));
  }
  static void TearDownTestSuite() { delete large_; }
  static QTemporaryDir* large_;
};
QTemporaryDir* CliInterruptTest::large_ = nullptr;

TEST_F(CliInterruptTest, ASignalLeavesOnlyWholeDxfFiles) {
  // The drawing is written beside its image by default, so the image is copied into this test's
  // folder and not used where it is.
  ASSERT_TRUE(QFile::copy(large_->filePath("b_large.png"), Path("b_large.png")));
  saveScan("a_small.png", 100, 100, 1);
  saveScan("c_small.png", 100, 100, 3);
  // Stands in the place of the drawing to come. It must survive the interruption unchanged, which
  // shows that the target is not touched before the new drawing is whole.
  Write("b_large.dxf", "the drawing of an earlier run");
  // The statuses follow the shell's rule of 128 plus the signal number: 128 + 15 = 143 and 128 + 2
  // = 130. They are expected as exit codes, so the program has to catch the signal and exit by
  // itself; a child ended by the signal would leave exitCode at -1.
  for (const auto& [signal, status] : {std::pair{SIGTERM, 143}, {SIGINT, 130}}) {
    // The second round must make this drawing anew; the one from the first round would satisfy the
    // check below.
    QFile::remove(Path("a_small.dxf"));
    // One job makes the order certain: when the large sheet is under way, a_small.png is finished
    // and c_small.png has not begun. With more jobs the three statuses expected below would depend
    // on timing.
    test::RunningProgram program(
        kProgram,
        {"convert", "--jobs", "1", "--report", "r.jsonl", "a_small.png", "b_large.png", "c_small.png"},
        dir_.path());
    // Wait until the large sheet's temporary file is filling (a megabyte of it).
    bool converting = false;
    // Polls every 5 ms until the temporary file is large enough or the child has ended, so a run
    // that finishes early cannot hang the test. running() does not reap, which leaves the status
    // for wait(). If the assertion after the loop fails, the destructor ends the child.
    while (!converting && program.running()) {
      for (const QString& path : Hidden())
        if (path.contains(".b_large.dxf.rl-") && QFileInfo(path).size() > (1 << 20)) converting = true;
      if (!converting) QThread::msleep(5);
    }
    ASSERT_TRUE(converting) << "the large sheet ended before it was caught";
    ::kill(program.pid(), signal);
    const ProgramRun run = program.wait();
    EXPECT_EQ(run.exitCode, status) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("b_large.png: stopped")) << run.err.toStdString();
    EXPECT_TRUE(Hidden().isEmpty()) << Hidden().join(' ').toStdString();
    EXPECT_TRUE(read("a_small.dxf").endsWith(kEnd));
    EXPECT_EQ(read("b_large.dxf"), "the drawing of an earlier run");
    EXPECT_FALSE(QFile::exists(Path("c_small.dxf"))) << "no sheet starts after the signal";
    EXPECT_TRUE(run.out.contains("3 sheets: 1 converted, 1 interrupted, 1 not started"))
        << run.out.toStdString();
    QStringList statuses;
    for (const QJsonObject& line : Report(read("r.jsonl")))
      statuses << line["image"].toString() + ": " + line["status"].toString();
    // The sheet that never began has a line too, so the report accounts for the whole list, here
    // in the order given.
    EXPECT_EQ(statuses, QStringList({"a_small.png: converted", "b_large.png: interrupted",
                                     "c_small.png: not started"}));
  }
}

// The larger scan has about 10 000 painted pixels and the smaller about 20, which puts their
// drawings on either side of the limit. The child starts with SIGXFSZ at its default, which ends a
// process at the limit; an EFBIG message and a converted small.png are possible only if the
// program keeps that signal from ending it. In the shell command, the argument after the script
// becomes $0, and exec makes the program the very process that is waited for.
TEST_F(CliProgramTest, ASheetPastTheFileSizeLimitFailsAlone) {
  saveScan("large.png", 300, 300, 1);
  saveScan("small.png", 20, 10, 2);
  // As a shell with "ulimit -f 100" starts it: files up to 51 200 bytes.
  const ProgramRun run =
      runProgram(QStringLiteral("/bin/sh"),
                 {"-c", "ulimit -f 100 && exec \"$0\" convert large.png small.png", kProgram}, dir_.path());
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("large.png: Cannot write")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(std::strerror(EFBIG))) << run.err.toStdString();
  EXPECT_FALSE(QFile::exists(Path("large.dxf")));
  EXPECT_TRUE(read("small.dxf").endsWith(kEnd));
  EXPECT_TRUE(Hidden().isEmpty()) << Hidden().join(' ').toStdString();
}

// "-" through pipes, as potrace and ImageMagick users write them: the DXF on
// standard output is the bytes a file would hold, and nothing else.
TEST_F(CliProgramTest, StandardInputAndOutputCarryTheImageAndTheDxf) {
  saveScan("scan.png", 40, 30, 7);
  ASSERT_EQ(Run({"convert", "--quiet", "scan.png"}).exitCode, 0);
  const QByteArray expected = read("scan.dxf");
  ASSERT_TRUE(expected.endsWith(kEnd));
  QDir().mkpath(Path("tmp"));
  struct Case {
    const char* what;
    const char* command;
    const char* file;  // where the DXF lands
  };
  const Case cases[] = {
      {"image from a pipe, DXF to a pipe", "cat scan.png | \"$0\" convert - | cat > piped.dxf", "piped.dxf"},
      {"-o - to a pipe", "\"$0\" convert scan.png -o - | cat > out.dxf", "out.dxf"},
      {"-o - to a file", "\"$0\" convert -o - scan.png > redirected.dxf", "redirected.dxf"},
      {"image from a pipe, -o a file", "cat scan.png | \"$0\" convert - -o named.dxf", "named.dxf"},
  };
  for (const Case& c : cases) {
    const ProgramRun run =
        runProgram(QStringLiteral("/bin/sh"),
                   {"-c", QStringLiteral("TMPDIR=\"$PWD/tmp\" && export TMPDIR && ") + c.command, kProgram},
                   dir_.path());
    EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err.toStdString();
    EXPECT_EQ(read(c.file), expected) << c.what;
    EXPECT_TRUE(QDir(Path("tmp")).isEmpty()) << c.what << ": the spool is left";
  }
  // The report names the streams as given.
  const ProgramRun reported = runProgram(
      QStringLiteral("/bin/sh"),
      {"-c", "cat scan.png | \"$0\" convert --report r.jsonl - > /dev/null", kProgram}, dir_.path());
  ASSERT_EQ(reported.exitCode, 0) << reported.err.toStdString();
  const QJsonObject sheet = QJsonDocument::fromJson(read("r.jsonl").split('\n').value(1)).object();
  EXPECT_EQ(sheet["image"].toString(), "-");
  EXPECT_EQ(sheet["output"].toString(), "-");
  // The summary went to standard error, and no file is named "-".
  EXPECT_FALSE(QFile::exists(Path("-.dxf")));
  EXPECT_FALSE(QFile::exists(Path("-")));
}

TEST_F(CliProgramTest, StandardStreamsRefusedOrFailedSaySo) {
  saveScan("scan.png", 40, 30, 7);
  Write("notes.txt", "not an image\n");
  struct Case {
    const char* what;
    const char* command;
    int exitCode;
    const char* said;
  };
  const Case cases[] = {
      {"two images with -", "cat scan.png | \"$0\" convert - scan.png", kExitUsage, "no other"},
      {"- into a folder", "cat scan.png | \"$0\" convert - --output-dir out", kExitUsage, "-o FILE"},
      {"no image on standard input", "\"$0\" convert - < notes.txt", kExitFailed, "rastline2: -: "},
      {"standard output closed", "\"$0\" convert scan.png -o - >&-", kExitFailed, "standard output"},
  };
  for (const Case& c : cases) {
    const ProgramRun run =
        runProgram(QStringLiteral("/bin/sh"), {"-c", QString::fromUtf8(c.command), kProgram}, dir_.path());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.said)) << c.what << ": " << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << c.what;
  }
  EXPECT_FALSE(QFile::exists(Path("-.dxf")));
}

TEST_F(CliProgramTest, SkipExistingResumesABatch) {
  for (int i = 0; i < 4; ++i) saveScan(QStringLiteral("s%1.png").arg(i), 60, 60, i);
  const QStringList all = {"s0.png", "s1.png", "s2.png", "s3.png"};
  ASSERT_EQ(Run(QStringList{"convert", "--quiet"} + all).exitCode, 0);
  const QByteArray s1 = read("s1.dxf");
  QFile::remove(Path("s0.dxf"));
  QFile::remove(Path("s3.dxf"));
  // The text is not a drawing, yet the sheet must count as skipped: what decides is that the file
  // exists, not what is in it. With s1.dxf left whole and s0.dxf and s3.dxf removed, that makes
  // two skipped and two converted.
  Write("s2.dxf", "kept as it is");

  const ProgramRun run = Run(QStringList{"convert", "--skip-existing", "--report", "r.jsonl"} + all);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.contains("4 sheets: 2 converted, 2 skipped")) << run.out.toStdString();
  EXPECT_EQ(read("s2.dxf"), "kept as it is");
  EXPECT_EQ(read("s1.dxf"), s1);
  EXPECT_TRUE(read("s0.dxf").endsWith(kEnd));
  EXPECT_TRUE(read("s3.dxf").endsWith(kEnd));
  int skipped = 0;
  for (const QJsonObject& line : Report(read("r.jsonl"))) skipped += line["status"].toString() == "skipped";
  EXPECT_EQ(skipped, 2);
}

TEST_F(CliProgramTest, ShardsConvertTheListExactlyOnce) {
  QByteArray list;
  for (int i = 0; i < 7; ++i)
    list += saveScan(QStringLiteral("in/p%1.png").arg(i), 40, 30, i).toUtf8() + "\n";
  Write("list.txt", list);
  // The unsharded run is the reference for the bytes of the sharded drawings. Seven images do not
  // divide evenly by three, so the shards differ in size; the test does not assume which shard
  // takes which image.
  ASSERT_EQ(Run({"convert", "--quiet", "--files-from", "list.txt", "--output-dir", "whole"}).exitCode, 0);

  QSet<QString> seen;
  int lines = 0;
  for (int k = 1; k <= 3; ++k) {
    const QString report = QStringLiteral("r%1.jsonl").arg(k);
    const ProgramRun run = Run({"convert", "--quiet", "--files-from", "list.txt", "--output-dir", "sharded",
                                "--shard", QStringLiteral("%1/3").arg(k), "--report", report});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    for (const QJsonObject& line : Report(read(report))) {
      seen.insert(line["image"].toString());
      ++lines;
    }
  }
  // Both counts are needed. If one image were left out and another converted twice, there would
  // still be 7 lines but only 6 names; if one were converted twice and none left out, there would
  // be 7 names but 8 lines.
  EXPECT_EQ(lines, 7);
  EXPECT_EQ(seen.size(), 7);
  for (int i = 0; i < 7; ++i) {
    const QString name = QStringLiteral("p%1.dxf").arg(i);
    EXPECT_EQ(read("sharded/" + name), read("whole/" + name)) << name.toStdString();
  }
  EXPECT_EQ(QDir(Path("sharded")).entryList(QDir::Files).size(), 7);
}

TEST_F(CliProgramTest, OutputNamesAndImageLists) {
  saveScan("a.png", 30, 20, 1);
  saveScan("sub/b.png", 30, 20, 2);
  ASSERT_EQ(Run({"convert", "-o", "result.dwg", "a.png"}).exitCode, 0);
  EXPECT_TRUE(read("result.dxf").endsWith(kEnd)) << "the extension .dxf is forced as in the window";
  EXPECT_FALSE(QFile::exists(Path("result.dwg")));
  EXPECT_FALSE(QFile::exists(Path("a.dxf")));

  ASSERT_EQ(Run({"convert", "--output-dir", "new/deeper", "a.png", "sub/b.png"}).exitCode, 0);
  // result.dxf was made from the same image, so equal bytes show that neither the name nor the
  // folder of the output finds its way into the drawing.
  EXPECT_EQ(read("new/deeper/a.dxf"), read("result.dxf"));
  EXPECT_TRUE(read("new/deeper/b.dxf").endsWith(kEnd));

  Write("list.txt", "a.png\r\n\nsub/b.png\n");
  // The list holds a CRLF line, an empty line and an LF line, which must come to two images. "-"
  // reads it from standard input. The list is given by its full path because standard input is
  // opened before the child changes its folder, so a bare name would be looked for in the test's
  // own working folder.
  ASSERT_EQ(Run({"convert", "--files-from", "-"}, Path("list.txt")).exitCode, 0);
  EXPECT_EQ(read("a.dxf"), read("result.dxf"));
  EXPECT_EQ(read("sub/b.dxf"), read("new/deeper/b.dxf"));
}

TEST_F(CliProgramTest, OutputNamingAFolderIsTheFolder) {
  saveScan("a.png", 30, 20, 1);
  ASSERT_TRUE(QDir().mkpath(Path("existing")));
  const struct {
    const char* output;
    const char* written;
  } cases[] = {
      {"folder/", "folder/a.dxf"},  // created, as --output-dir creates it
      {"existing", "existing/a.dxf"},
      {"sub/new/x.dxf", "sub/new/x.dxf"},  // the folder of the file created
  };
  // A trailing slash marks a folder even when it does not exist yet, an existing folder is
  // recognised without one, and anything else is a file name whose folder is created.
  for (const auto& c : cases) {
    const ProgramRun run = Run({"convert", "--quiet", "-o", c.output, "a.png"});
    EXPECT_EQ(run.exitCode, 0) << c.output << "\n" << run.err.toStdString();
    EXPECT_TRUE(read(c.written).endsWith(kEnd)) << c.output;
  }
  EXPECT_TRUE(Hidden().isEmpty()) << Hidden().join(' ').toStdString();
  // Had "existing" been taken for a file name, the forced extension would have put the drawing
  // here.
  EXPECT_FALSE(QFile::exists(Path("existing.dxf")));
  EXPECT_FALSE(QFile::exists(Path("a.dxf")));
}

// The bytes of the file at the local path, "<missing>" when it cannot be read.
QByteArray readLocal(const QByteArray& path) {
  // The stream takes the path as plain bytes. QFile would want a QString, and bytes that are not
  // valid UTF-8 do not come back unchanged from that conversion.
  std::ifstream in(path.toStdString(), std::ios::binary);
  if (!in) return "<missing>";
  return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST_F(CliProgramTest, NamesThatAreNotUtf8ReachTheFileSystemAsGiven) {
  // 図面 in Shift_JIS, as an old Windows share names it.
  const QByteArray sjis = "\x90\x7D\x96\xCA";
  const QByteArray here = QFile::encodeName(dir_.path()) + "/";
  saveScan("plain.png", 30, 20, 1);
  // The folder and the links are made with system calls for the same reason: the names must reach
  // the disk byte for byte. The links share the content of plain.png, so their drawings must all
  // equal plain.dxf.
  ASSERT_EQ(::mkdir(here + sjis, 0777), 0);
  for (const QByteArray& name : {sjis + ".png", sjis + "/a.png", sjis + "/b.png"})
    ASSERT_EQ(::link(here + "plain.png", here + name), 0) << name.toHex().toStdString();
  // The list covers names read from a file, the shell command below names given as arguments.
  // printf builds the latter inside the shell from octal codes, \220 } \226 \312 being the bytes
  // 90 7D 96 CA, so that they do not pass through a QString on the way.
  ASSERT_TRUE(test::writeFile(Path("list.txt"), sjis + "/b.png\nplain.png\n"));

  const ProgramRun run = runProgram(
      QStringLiteral("/bin/sh"),
      {"-c",
       "n=$(printf '\\220}\\226\\312') && exec \"$0\" convert --files-from list.txt \"$n.png\" \"$n/a.png\" "
       "\"$n-missing.png\"",
       kProgram},
      dir_.path());
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  // Two sheets come from the list and three from the command line; only the one ending in
  // "-missing.png" does not exist.
  EXPECT_TRUE(run.out.contains("5 sheets: 4 converted, 1 failed")) << run.out.toStdString();
  EXPECT_TRUE(run.err.contains("rastline2: " + sjis + "-missing.png: "))
      << "named as given: " << run.err.toStdString();
  const QByteArray plain = read("plain.dxf");
  ASSERT_TRUE(plain.endsWith(kEnd));
  for (const QByteArray& name : {sjis + ".dxf", sjis + "/a.dxf", sjis + "/b.dxf"}) {
    EXPECT_EQ(readLocal(here + name), plain) << name.toHex().toStdString();
    ::unlink(here + name);  // QTemporaryDir cannot remove names that are not UTF-8
  }
  // The links go first, because rmdir removes only an empty folder.
  for (const QByteArray& name : {sjis + ".png", sjis + "/a.png", sjis + "/b.png"}) ::unlink(here + name);
  ::rmdir(here + sjis);
}

TEST_F(CliProgramTest, PointsAndSettingsFilesAreNamedAsTheBytesGiven) {
  const QByteArray sjis = "\x90\x7D\x96\xCA";  // 図面 in Shift_JIS
  const QByteArray here = QFile::encodeName(dir_.path()) + "/";
  saveScan("a.png", 30, 20, 1);
  WritePoints("pts.csv");
  ASSERT_EQ(::rename(here + "pts.csv", here + sjis + ".csv"), 0);
  WriteSettings(here + sjis + ".Ini", "a.png");
  for (const char* options :
       {"--points \"$n.csv\" --transform affine", "--calibration-of a.png --settings \"$n.Ini\""}) {
    const ProgramRun run = runProgram(
        QStringLiteral("/bin/sh"),
        {"-c",
         QStringLiteral("n=$(printf '\\220}\\226\\312') && exec \"$0\" convert %1 -o out.dxf a.png")
             .arg(options),
         kProgram},
        dir_.path());
    EXPECT_EQ(run.exitCode, 0) << options << "\n" << run.err.toStdString();
    EXPECT_TRUE(read("out.dxf").endsWith(kEnd)) << options;
    QFile::remove(Path("out.dxf"));
  }
  for (const char* end : {".csv", ".Ini"}) ::unlink(here + sjis + end);
}

QString coefficientText(const Coefficients& c) {
  QStringList numbers;
  // Seventeen significant digits bring a double back exactly when it is read again; 0.1 is written
  // as 0.10000000000000001. The program thus works with the same bits as the test, and drawings
  // can be compared byte for byte.
  for (const double v : c) numbers << QString::number(v, 'g', 17);
  return numbers.join(',');
}

TEST_F(CliProgramTest, MillimetresAreTheCoefficientsOfTheResolution) {
  // 11811 dots per metre are 11811 × 0.0254 = 299.9994 dpi, while the coefficients below are
  // computed for exactly 300. The equal files therefore also show that this small difference does
  // not reach the drawing.
  saveScan("scan300.png", 90, 70, 5, 11811);  // 300 dpi
  ASSERT_EQ(Run({"convert", "--mm", "-o", "mm.dxf", "scan300.png"}).exitCode, 0);
  const QString coefficients = coefficientText(millimetreCoefficients(300, 300, 70));
  ASSERT_EQ(Run({"convert", "--coefficients", coefficients, "--unit", "mm", "-o", "same.dxf", "scan300.png"})
                .exitCode,
            0);
  EXPECT_EQ(read("mm.dxf"), read("same.dxf"));
  EXPECT_TRUE(read("mm.dxf").contains("$INSUNITS\r\n 70\r\n     4\r\n"))
      << read("mm.dxf").left(400).toStdString();

  // A GIF states no resolution.
  Write("plain.gif", test::makeGif({255, 255, 255, 0, 0, 0}, {{2, 2, {0, 1, 1, 0}}}));
  // A sheet without a resolution fails alone with status 1, and scan300.png is still converted,
  // this time under its default name and with the same bytes as mm.dxf.
  const ProgramRun run = Run({"convert", "--mm", "plain.gif", "scan300.png"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("plain.gif: the file states no resolution")) << run.err.toStdString();
  EXPECT_FALSE(QFile::exists(Path("plain.dxf")));
  EXPECT_EQ(read("scan300.dxf"), read("mm.dxf"));
}

// --layers reaches the sheet: pens named in pixels, and in millimetres with --mm.
TEST_F(CliProgramTest, LayersByPenReachTheSheet) {
  QImage image(160, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int x = 10; x < 150; ++x) {
    for (int y = 10; y < 13; ++y) image.setPixel(x, y, qRgb(0, 0, 0));
    for (int y = 35; y < 44; ++y) image.setPixel(x, y, qRgb(0, 0, 0));
  }
  image.setDotsPerMeterX(11811);  // 300 dpi
  image.setDotsPerMeterY(11811);
  ASSERT_TRUE(image.save(Path("pens.png")));
  ASSERT_EQ(Run({"convert", "--trace", "centerline", "--layers", "pen", "-o", "px.dxf", "pens.png"}).exitCode,
            0);
  EXPECT_TRUE(read("px.dxf").contains("\r\nPEN-3PX\r\n")) << read("px.dxf").left(900).toStdString();
  EXPECT_TRUE(read("px.dxf").contains("\r\nPEN-9PX\r\n"));
  ASSERT_EQ(Run({"convert", "--trace", "centerline", "--layers", "pen", "--mm", "--unit", "mm", "-o",
                 "mm.dxf", "pens.png"})
                .exitCode,
            0);
  EXPECT_TRUE(read("mm.dxf").contains("\r\nLAYER\r\n"));
  EXPECT_TRUE(read("mm.dxf").contains("\r\nPEN-0.25\r\n")) << read("mm.dxf").left(900).toStdString();
  EXPECT_TRUE(read("mm.dxf").contains("\r\nPEN-0.76\r\n"));
  ASSERT_EQ(Run({"convert", "--trace", "centerline", "-o", "none.dxf", "pens.png"}).exitCode, 0);
  EXPECT_FALSE(read("none.dxf").contains("LAYER"));

  // --calibration takes the 画層 the window stored unless --layers is given,
  // a colour choice as well as a pen one.
  const QString settings = Path("rastline2.Ini");
  const auto store = [&](LayerMode layers) {
    IniFile ini(settings);
    writeCoefficients(ini, Path("pens.png"), {1, 0, 0, 0, 0, -1, 0, 59});
    ReadingOptions reading;
    reading.output = OutputMode::Centerline;
    reading.layers = layers;
    writeReadingOptions(ini, Path("pens.png"), reading);
  };
  store(LayerMode::Pen);
  const QStringList calibrated{"convert", "--calibration", "--settings", settings};
  ASSERT_EQ(Run(calibrated + QStringList{"-o", "stored.dxf", "pens.png"}).exitCode, 0);
  EXPECT_TRUE(read("stored.dxf").contains("\r\nPEN-3PX\r\n"));
  ASSERT_EQ(Run(calibrated + QStringList{"--layers", "none", "-o", "given.dxf", "pens.png"}).exitCode, 0);
  EXPECT_FALSE(read("given.dxf").contains("LAYER"));
  store(LayerMode::Colour);
  ASSERT_EQ(Run(calibrated + QStringList{"-o", "colour.dxf", "pens.png"}).exitCode, 0);
  const QByteArray colour = read("colour.dxf");
  EXPECT_TRUE(colour.contains("\r\nLAYER\r\n")) << colour.toStdString();
  EXPECT_FALSE(colour.contains("\r\nPEN-3PX\r\n")) << "by colour alone, no pens";
}

TEST_F(CliProgramTest, ACoordinateBeyondTheNumbersFailsItsSheet) {
  saveScan("a.png", 30, 20, 1);
  // Column 2 and on map past the largest double.
  const ProgramRun run =
      Run({"convert", "--coefficients", "1e308,0,0,0,0,1,0,0", "--output-dir", "out", "a.png"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("a.png: a coordinate overflows")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("is not a finite number (inf)")) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains(".rl-")) << run.err.toStdString();  // no temporary file named
  EXPECT_FALSE(QFile::exists(Path("out/a.dxf")));
  EXPECT_TRUE(Hidden().isEmpty()) << Hidden().join(' ').toStdString();
}

TEST_F(CliProgramTest, StoredCalibrationsAreTheCoefficientsTheWindowStored) {
  saveScan("one.png", 80, 60, 7);
  saveScan("two.png", 80, 60, 8);
  const Coefficients bent{0.0254, 0.001, 1e-7, -3.5, -0.002, -0.0254, 0, 600.25};
  const QString settings = Path("settings.Ini");
  {
    // As the window stores them: under the absolute path chosen in the dialog.
    IniFile ini(settings);
    for (std::size_t i = 0; i < bent.size(); ++i)
      ini.WriteFloat(ConversionSection(Path("one.png")), coefficientKeys()[i], bent[i]);
    writeReadingOptions(ini, Path("one.png"), {WhiteRule{WhiteRuleKind::Fixed, 100}, 0, DrawingUnit::Inch});
  }
  const QString text = coefficientText(bent);
  ASSERT_EQ(Run({"convert", "--coefficients", text, "--output-dir", "given", "one.png", "two.png"}).exitCode,
            0);
  ASSERT_EQ(
      Run({"convert", "--coefficients", text, "--white", "100", "--unit", "inch", "-o", "own.dxf", "one.png"})
          .exitCode,
      0);

  ASSERT_EQ(Run({"convert", "--calibration-of", "one.png", "--settings", settings, "--output-dir", "of",
                 "one.png", "two.png"})
                .exitCode,
            0);
  EXPECT_EQ(read("of/one.dxf"), read("given/one.dxf"))
      << "the coefficients only, not the stored reading options";
  EXPECT_EQ(read("of/two.dxf"), read("given/two.dxf"));

  // Each image's own: one.png with its stored options too; two.png has none and fails.
  const ProgramRun own =
      Run({"convert", "--calibration", "--settings", settings, "--output-dir", "own", "one.png", "two.png"});
  EXPECT_EQ(own.exitCode, 1);
  EXPECT_TRUE(own.err.contains("two.png: no calibration stored")) << own.err.toStdString();
  EXPECT_EQ(read("own/one.dxf"), read("own.dxf"));
  EXPECT_FALSE(QFile::exists(Path("own/two.dxf")));

  const ProgramRun none = Run({"convert", "--calibration-of", "two.png", "--settings", settings, "one.png"});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_TRUE(none.err.contains("no calibration stored for two.png")) << none.err.toStdString();

  // A stored value that cannot be read fails as a missing calibration does,
  // named with its key: two.png's sheet, or the batch that takes one.png's.
  {
    IniFile ini(settings);
    for (std::size_t i = 0; i < bent.size(); ++i)
      ini.WriteFloat(ConversionSection(Path("two.png")), coefficientKeys()[i], bent[i]);
    ini.WriteString(ConversionSection(Path("two.png")), whiteRuleKey(), "adaptive:99");
    ini.WriteString(ConversionSection(Path("one.png")), "A", "1e309");
  }
  const ProgramRun damaged =
      Run({"convert", "--calibration", "--settings", settings, "--output-dir", "damaged", "two.png"});
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_TRUE(damaged.err.contains("two.png: cannot read the stored value 白判定=adaptive:99 of ["))
      << damaged.err.toStdString();
  EXPECT_FALSE(QFile::exists(Path("damaged/two.dxf")));
  const ProgramRun damagedOf =
      Run({"convert", "--calibration-of", "one.png", "--settings", settings, "-o", "of.dxf", "two.png"});
  EXPECT_EQ(damagedOf.exitCode, 2);
  EXPECT_TRUE(damagedOf.err.contains("cannot read the stored value A=1e309")) << damagedOf.err.toStdString();
  EXPECT_FALSE(QFile::exists(Path("of.dxf")));
}

// --points fits the transform without the window and converts with the
// solved values; a projective calibration stored by the window converts the
// same through --calibration-of; points that fix nothing stop the batch.
TEST_F(CliProgramTest, PointsFileFitsTheTransformForTheBatch) {
  saveScan("one.png", 80, 60, 9);
  // A sheet photographed at an angle: five points, the fifth slightly off.
  const std::vector<ControlPoint> points{{{2.5, 3}, {0, 297}, true},   {{77, 5.25}, {420, 297}, true},
                                         {{70, 55}, {420, 0}, true},   {{6, 58}, {0, 0}, true},
                                         {{40, 30}, {212, 151}, true}, {{10, 10}, {999, 999}, false}};
  Write("sheet.csv", QByteArray::fromStdString(formatPoints(points, PointFileFormat::Csv)));
  Write("sheet.points", QByteArray::fromStdString(formatPoints(points, PointFileFormat::GisPoints)));

  const TransformFit affine = fitTransform(TransformKind::Affine, points);
  const ProgramRun fitted =
      Run({"convert", "--points", "sheet.csv", "--transform", "affine", "-o", "affine.dxf", "one.png"});
  ASSERT_EQ(fitted.exitCode, 0) << fitted.err.toStdString();
  EXPECT_TRUE(
      fitted.out.contains(QStringLiteral(" | アフィン RMS %1 (").arg(affine.rmsWorld, 0, 'g', 6).toUtf8()))
      << fitted.out.toStdString();
  ASSERT_EQ(Run({"convert", "--coefficients", coefficientText(affine.transform.values), "-o", "given.dxf",
                 "one.png"})
                .exitCode,
            0);
  EXPECT_EQ(read("affine.dxf"), read("given.dxf"));

  const TransformFit projective = fitTransform(TransformKind::Projective, points);
  const QString settings = Path("settings.Ini");
  {
    IniFile ini(settings);
    writeCoefficients(ini, Path("one.png"), kIdentityCoefficients);
    writeTransform(ini, Path("one.png"), projective.transform);
  }
  ASSERT_EQ(Run({"convert", "--points", "sheet.points", "--transform", "projective", "--trace", "centerline",
                 "-o", "projective.dxf", "one.png"})
                .exitCode,
            0);
  ASSERT_EQ(Run({"convert", "--calibration-of", "one.png", "--settings", settings, "--trace", "centerline",
                 "-o", "stored.dxf", "one.png"})
                .exitCode,
            0);
  EXPECT_EQ(read("projective.dxf"), read("stored.dxf"));
  EXPECT_NE(read("projective.dxf"), read("affine.dxf"));

  Write("line.csv", "x,y,X,Y\n0,0,0,0\n10,10,5,5\n20,20,10,10\n");
  // Found at the fit, before any sheet would fail on its own.
  Write("huge.csv", "x,y,X,Y\n0,0,0,0\n100,0,1e308,0\n0,100,0,200\n100,100,200,200\n50,30,100,60\n");
  const struct {
    QStringList arguments;
    const char* inErr;
  } refused[] = {
      {{"--points", "huge.csv", "--transform", "similarity"}, "huge.csv: the values overflow"},
      {{"--points", "huge.csv", "--transform", "affine"}, "huge.csv: the values overflow"},
      {{"--points", "huge.csv", "--transform", "bilinear"}, "huge.csv: the values overflow"},
      {{"--points", "huge.csv", "--transform", "bilinear-lsq"}, "huge.csv: the values overflow"},
      {{"--points", "huge.csv", "--transform", "projective"}, "huge.csv: the values overflow"},
      {{"--points", "line.csv", "--transform", "affine"}, "line.csv: the points do not fix the transform"},
      {{"--points", "line.csv", "--transform", "projective"}, "too few points"},
      {{"--points", "missing.csv", "--transform", "affine"}, "cannot read the points file missing.csv"},
      {{"--points", "sheet.csv"}, "--points needs --transform"},
      {{"--transform", "affine"}, "--transform needs --points"},
      {{"--points", "sheet.csv", "--transform", "helmert"}, "--transform takes similarity"},
      {{"--points", "sheet.csv", "--transform", "affine", "--mm"}, "--points excludes"},
      {{"--points", "sheet.csv", "--transform", "affine", "--coefficients", "1,0,0,0,0,1,0,0"},
       "--points excludes"},
      {{"--points", "sheet.csv", "--transform", "affine", "--calibration"}, "--points excludes"},
  };
  for (const auto& c : refused) {
    const ProgramRun run = Run(QStringList{"convert"} + c.arguments + QStringList{"-o", "no.dxf", "one.png"});
    EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.inErr)) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("no.dxf")));
  }
}

TEST_F(CliProgramTest, TheDefaultSettingsFileIsTheOneBesideTheProgram) {
  const QString program = Path("bin/rastline2");
  ASSERT_TRUE(QDir().mkpath(Path("bin")));
  // The program looks for its default settings beside its own executable. Running a copy lets the
  // test put a settings file there without writing into the folder of the built program.
  ASSERT_TRUE(QFile::copy(kProgram, program));
  ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(kProgram)));
  saveScan("one.png", 50, 40, 9);
  const Coefficients c{2, 0, 0, 5, 0, -2, 0, 100};
  {
    IniFile ini(Path("bin/rastline2.Ini"));
    // This section is stored under the bare name, unlike the absolute path in the test of stored
    // calibrations; the lookup has to find either form.
    for (std::size_t i = 0; i < c.size(); ++i)
      ini.WriteFloat(ConversionSection("one.png"), coefficientKeys()[i], c[i]);
  }
  // Calls runProgram() directly because Run() is tied to kProgram. No --settings is given, so the
  // numbers can come only from the file beside the copy.
  ASSERT_EQ(
      runProgram(program, {"convert", "--calibration-of", "one.png", "-o", "of.dxf", "one.png"}, dir_.path())
          .exitCode,
      0);
  ASSERT_EQ(Run({"convert", "--coefficients", coefficientText(c), "-o", "given.dxf", "one.png"}).exitCode, 0);
  EXPECT_EQ(read("of.dxf"), read("given.dxf"));
}

}  // namespace
}  // namespace rl
