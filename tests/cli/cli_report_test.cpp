// The report: its first line, one JSON object a line with every field,
// unknown values null, a file that holds each line as soon as its sheet ends,
// and only a regular file taking it.
#include "cli/cli_report.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "cli/cli_names.h"

namespace rl {
namespace {

// Turns SheetOutcome values into report lines and reads them back through Qt's JSON parser, so the
// checks concern fields and values, not spacing. Each line passes through parsed, which wants
// exactly one newline, at the end, and returns the object; its checks do not end the test, so a
// malformed line yields an empty object and later checks run on that. The file tests work in
// temporary folders: one reads a report while its writer is still open, the other writes a few
// leading bytes and asks holdsAnImage about them.
QJsonObject parsed(const QByteArray& line) {
  EXPECT_TRUE(line.endsWith('\n'));
  EXPECT_EQ(line.count('\n'), 1);
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
  return doc.object();
}

// A name that is no UTF-8 (Shift_JIS "図面") reads as text with U+FFFD and
// comes back exactly from its "_bytes" field; a UTF-8 name has none.
TEST(CliReport, NamesThatAreNoUtf8KeepTheirBytesInBase64) {
  const QByteArray shiftJis("scans/\x90\x7d\x96\xca.tif");
  SheetOutcome o;
  o.job = {decodeFileName(shiftJis), QString::fromUtf8("out/図面.dxf")};
  o.status = SheetStatus::Converted;
  const QByteArray line = reportLine(o);
  EXPECT_TRUE(QString::fromUtf8(line).toUtf8() == line) << "the line is valid UTF-8";
  const QJsonObject j = parsed(line);
  EXPECT_EQ(j["image"].toString(), QString::fromUtf8(shiftJis));
  EXPECT_EQ(QByteArray::fromBase64(j["image_bytes"].toString().toLatin1()), shiftJis);
  EXPECT_EQ(decodeFileName(QByteArray::fromBase64(j["image_bytes"].toString().toLatin1())), o.job.image);
  EXPECT_EQ(j["output"].toString(), o.job.output);
  EXPECT_FALSE(j.contains("output_bytes"));
}

TEST(CliReport, ConvertedSheet) {
  SheetOutcome o;
  o.job = {QString::fromUtf8("scans/図面 \"1\".tif"), QString::fromUtf8("out/図面 \"1\".dxf")};
  o.status = SheetStatus::Converted;
  o.width = 14032;
  o.height = 19866;
  o.entities = 1200345;
  o.texts = 12;
  o.bytes = 5000000000;  // beyond 32 bits
  o.seconds = 6.23456;
  const QJsonObject j = parsed(reportLine(o));
  EXPECT_EQ(j.keys(), QStringList({"bytes", "entities", "error", "fault", "height", "image", "output",
                                   "seconds", "status", "texts", "width"}));
  EXPECT_EQ(j["image"].toString(), o.job.image);
  EXPECT_EQ(j["output"].toString(), o.job.output);
  EXPECT_EQ(j["width"].toInteger(), 14032);
  EXPECT_EQ(j["height"].toInteger(), 19866);
  EXPECT_EQ(j["entities"].toInteger(), 1200345);
  EXPECT_EQ(j["texts"].toInteger(), 12);
  EXPECT_EQ(j["bytes"].toInteger(), 5000000000);
  EXPECT_DOUBLE_EQ(j["seconds"].toDouble(), 6.235);
  EXPECT_EQ(j["status"].toString(), "converted");
  EXPECT_TRUE(j["error"].isNull());
  EXPECT_TRUE(j["fault"].isNull());
}

TEST(CliReport, UnknownValuesAreNull) {
  const struct {
    SheetStatus status;
    std::int32_t width;
    const char* error;
    const char* fault;
    const char* statusText;
  } cases[] = {
      {SheetStatus::Failed, -1, "not an image file", "image", "failed"},  // the file could not be read
      {SheetStatus::Failed, 30, "the file states no resolution", "image", "failed"},
      {SheetStatus::Failed, 30, "Cannot write a.dxf: No space left on device", "dxf", "failed"},
      {SheetStatus::Interrupted, 30, "stopped", "", "interrupted"},
      {SheetStatus::Skipped, -1, "", "", "skipped"},
      {SheetStatus::NotStarted, -1, "", "", "not started"},  // a stop came first
  };
  for (const auto& c : cases) {
    SheetOutcome o;
    o.job = {"a.tif", "a.dxf"};
    o.status = c.status;
    o.width = o.height = c.width;
    o.error = QString::fromUtf8(c.error);
    o.fault = QString::fromUtf8(c.fault);
    const QJsonObject j = parsed(reportLine(o));
    EXPECT_EQ(j["fault"].toString(), QString::fromUtf8(c.fault));
    EXPECT_EQ(j["status"].toString(), c.statusText);
    EXPECT_EQ(j["width"].isNull(), c.width < 0);
    EXPECT_TRUE(j["entities"].isNull() && j["texts"].isNull() && j["bytes"].isNull());
    EXPECT_EQ(j["error"].toString(), QString::fromUtf8(c.error)) << "null reads as empty";
    EXPECT_EQ(j["error"].isNull(), *c.error == 0);
  }
}

TEST(CliReport, FileHoldsEachLineAtOnce) {
  QTemporaryDir dir;
  const QString path = dir.filePath("report.jsonl");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older report\n");
  }
  ReportFile report;
  ASSERT_TRUE(report.open(path));
  SheetOutcome o;
  o.job = {"a.tif", "a.dxf"};
  ASSERT_TRUE(report.writeStart(20, 3));
  ASSERT_TRUE(report.write(o));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), startLine(20, 3) + reportLine(o))
      << "emptied, then the lines without waiting for the close";

  ReportFile nowhere;
  EXPECT_FALSE(nowhere.open(dir.filePath("missing/report.jsonl")));
  EXPECT_FALSE(nowhere.error().isEmpty());
}

TEST(CliReport, TheFirstLineCountsTheSheetsAndTheTemporaryFilesFound) {
  const QJsonObject j = parsed(startLine(20, 3));
  EXPECT_EQ(j.keys(), QStringList({"sheets", "status", "temporaries"}));
  EXPECT_EQ(j["sheets"].toInteger(), 20);
  EXPECT_EQ(j["status"].toString(), "started");
  EXPECT_EQ(j["temporaries"].toInteger(), 3);
}

// Anything but a regular file is refused as it is, without waiting for a
// reader of a FIFO: the check would otherwise never return.
TEST(CliReport, OnlyARegularFileTakesTheReport) {
  QTemporaryDir dir;
  const std::string fifo = QFile::encodeName(dir.filePath("fifo")).toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("fifo", QFile::encodeName(dir.filePath("to-fifo")).constData()), 0);
  ASSERT_EQ(::symlink("loop", QFile::encodeName(dir.filePath("loop")).constData()), 0);
  ASSERT_EQ(::symlink("/dev/null", QFile::encodeName(dir.filePath("to-null")).constData()), 0);
  const struct {
    QString path;
    const char* reason;
  } cases[] = {
      {dir.filePath("fifo"), "Not a regular file"},
      {dir.filePath("to-fifo"), "Not a regular file"},
      {"/dev/full", "Not a regular file"},
      {"/dev/null", "Not a regular file"},
      {dir.filePath("to-null"), "Not a regular file"},
      {dir.path(), "Is a directory"},
      {dir.filePath("loop"), "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    ReportFile report;
    EXPECT_FALSE(report.open(c.path)) << c.path.toStdString();
    EXPECT_EQ(report.error(), c.reason) << c.path.toStdString();
  }
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Opens the report, lets the file grow to the first line and no more, and
// exits with 0 when the next line fails with its reason on standard error.
[[noreturn]] void writePastTheSizeLimit(const QString& path) {
  std::signal(SIGXFSZ, SIG_IGN);
  ReportFile report;
  if (!report.open(path)) std::_Exit(2);
  const rlimit limit{60, 60};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  if (!report.writeStart(1, 0)) std::_Exit(3);
  SheetOutcome o;
  o.job = {"a.tif", "a.dxf"};
  const bool written = report.write(o);
  std::fprintf(stderr, "%s\n", report.error().toUtf8().constData());
  std::_Exit(written ? 4 : 0);
}

// A line that does not fit (here past the file-size limit) is a failure with
// its reason. Run in a child, whose limit ends with it.
TEST(CliReport, ALineThatCannotBeWrittenSaysWhy) {
  QTemporaryDir dir;
  EXPECT_EXIT(writePastTheSizeLimit(dir.filePath("report.jsonl")), ::testing::ExitedWithCode(0),
              "File too large");
}

TEST(CliReport, AnImageIsNoReport) {
  QTemporaryDir dir;
  const struct {
    QByteArray head;
    bool image;
  } cases[] = {
      {"\x89PNG\r\n\x1a\n", true},
      {"GIF89a", true},
      {QByteArray("II*\0\x08\0", 6), true},
      {QByteArray("MM\0*\0\0", 6), true},
      {QByteArray("II+\0\x08\0", 6), true},  // BigTIFF
      {QByteArray("MM\0+\0\x08", 6), true},
      {QByteArray("BM\x36\0\0\0", 6), true},
      {"{\"bytes\":1}\n", false},  // an older report
      {"an", false},               // shorter than any signature
      {"", false},
  };
  const QString path = dir.filePath("r");
  for (const auto& c : cases) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.head);
    f.close();
    EXPECT_EQ(holdsAnImage(path), c.image) << c.head.toHex(' ').toStdString();
  }
  EXPECT_FALSE(holdsAnImage(dir.filePath("missing")));
}

}  // namespace
}  // namespace rl
