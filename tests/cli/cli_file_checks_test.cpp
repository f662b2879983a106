// What a batch writes, checked before its first sheet, on real files: the
// report and the DXF files against every file the batch reads by identity
// (links and hard links), outputs that can hold no file, and the temporary
// files found beside the outputs.
#include "cli/cli_file_checks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include "cli/cli_names.h"

namespace rl {
namespace {

class CliFileChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_TRUE(QDir(dir_.path()).mkpath("scans"));
    ASSERT_TRUE(QDir(dir_.path()).mkpath("out"));
    for (const char* name : {"scans/a.png", "list.txt", "pts.csv", "set.Ini", "out/b.dxf"}) Write(name);
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  std::string Local(const QString& name) const { return localFileName(Path(name)); }
  void Write(const QString& name) const {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  void Link(const char* name, const char* to) const {
    ASSERT_EQ(::symlink(to, Local(name).c_str()), 0) << name;
  }
  void HardLink(const char* name, const char* to) const {
    ASSERT_EQ(::link(Local(to).c_str(), Local(name).c_str()), 0) << name;
  }

  QTemporaryDir dir_;
};

TEST_F(CliFileChecksTest, AReportNeverReplacesAFileTheBatchReadsOrWrites) {
  Link("lnk.txt", "list.txt");
  HardLink("hard.txt", "list.txt");
  Link("to-b.jsonl", "out/b.dxf");
  Link("dangling.jsonl", "out/a.dxf");
  Link("pts-link.jsonl", "pts.csv");
  const std::vector<BatchInput> inputs = {{"image", Path("scans/a.png")},
                                          {"image", Path("scans/missing.png")},
                                          {"list", Path("list.txt")},
                                          {"points file", Path("pts.csv")},
                                          {"settings file", Path("set.Ini")}};
  const std::vector<SheetJob> jobs = {{"scans/a.png", Path("out/a.dxf")}, {"scans/b.png", Path("out/b.dxf")}};
  const struct {
    const char* report;
    const char* inError;  // nullptr: no error
  } cases[] = {
      {"scans/a.png", "would replace the image '"},
      {"scans/../scans/./a.png", "would replace the image '"},
      {"scans/missing.png", "would replace the image '"},  // by name: nothing there yet
      {"list.txt", "would replace the list '"},
      {"lnk.txt", "would replace the list '"},
      {"hard.txt", "would replace the list '"},
      {"pts.csv", "would replace the points file '"},
      {"pts-link.jsonl", "would replace the points file '"},
      {"set.Ini", "would replace the settings file '"},
      {"out/a.dxf", "would replace the DXF file of 'scans/a.png'"},
      {"dangling.jsonl", "would replace the DXF file of 'scans/a.png'"},
      {"to-b.jsonl", "would replace the DXF file of 'scans/b.png'"},
      {"out/b.dxf", "would replace the DXF file of 'scans/b.png'"},
      {"report.jsonl", nullptr},
  };
  for (const auto& c : cases) {
    const QString error = reportReplaces(Path(c.report), inputs, jobs);
    if (c.inError)
      EXPECT_TRUE(error.contains(QString::fromUtf8(c.inError))) << c.report << ": " << error.toStdString();
    else
      EXPECT_TRUE(error.isEmpty()) << c.report << ": " << error.toStdString();
  }
}

TEST_F(CliFileChecksTest, TheListOnStandardInputIsKnownByItsFile) {
  const int saved = ::dup(STDIN_FILENO);
  const int list = ::open(Local("list.txt").c_str(), O_RDONLY);
  ASSERT_GE(list, 0);
  ASSERT_EQ(::dup2(list, STDIN_FILENO), STDIN_FILENO);
  ::close(list);
  const std::vector<BatchInput> inputs = {{"list", "-"}};
  const QString onList = reportReplaces(Path("list.txt"), inputs, {});
  const QString elsewhere = reportReplaces(Path("report.jsonl"), inputs, {});
  ASSERT_EQ(::dup2(saved, STDIN_FILENO), STDIN_FILENO);
  ::close(saved);
  EXPECT_TRUE(onList.endsWith("would replace the list on standard input")) << onList.toStdString();
  EXPECT_TRUE(elsewhere.isEmpty()) << elsewhere.toStdString();
}

TEST_F(CliFileChecksTest, ADxfFileNeverReplacesAFileTheBatchReadsThroughALink) {
  Link("out/c.dxf", "../pts.csv");
  HardLink("out/d.dxf", "scans/a.png");
  const std::vector<BatchInput> inputs = {{"image", Path("scans/a.png")}, {"points file", Path("pts.csv")}};
  EXPECT_EQ(outputReplaces({{"c.png", Path("out/c.dxf")}}, inputs),
            "the DXF file of 'c.png' would replace the points file '" + Path("pts.csv") + "'");
  EXPECT_EQ(outputReplaces({{"d.png", Path("out/d.dxf")}}, inputs),
            "the DXF file of 'd.png' would replace the image '" + Path("scans/a.png") + "'");
  EXPECT_EQ(outputReplaces({{"b.png", Path("out/b.dxf")}, {"e.png", Path("out/e.dxf")}}, inputs), "");
}

TEST_F(CliFileChecksTest, OutputsThatCanHoldNoFileAreFoundBeforeAnySheet) {
  ASSERT_EQ(::mkfifo(Local("out/fifo.dxf").c_str(), 0600), 0);
  Link("out/loop.dxf", "loop.dxf");
  const QString tooLong = Path("out/" + QString(252, 'a') + ".dxf");
  const struct {
    QString output;
    bool skipExisting;
    const char* problem;  // "": none
  } cases[] = {
      {Path("out/b.dxf"), false, ""},
      {Path("out/new.dxf"), false, ""},
      {Path("out/fifo.dxf"), false, "Not a regular file"},
      {Path("out/fifo.dxf"), true, ""},  // skipped as it exists
      {Path("out/loop.dxf"), true, "Too many levels of symbolic links"},
      {tooLong, false, "File name too long"},
  };
  for (const auto& c : cases) {
    const QString problem =
        outputProblem({{"b.png", Path("out/b.dxf")}, {"x.png", c.output}}, c.skipExisting);
    EXPECT_EQ(problem, *c.problem ? "cannot write the DXF file '" + c.output + "': " + c.problem : QString())
        << c.output.toStdString();
  }
}

TEST_F(CliFileChecksTest, TemporaryFilesAreCountedInEveryFolderTheOutputsGoTo) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("elsewhere"));
  Link("out/linked.dxf", "../elsewhere/real.dxf");
  for (const char* name :
       {"out/.b.dxf.rl-Ab3xYz", "out/.old.dxf.rl-000000", "scans/.a.dxf.rl-zzzzzz",
        "elsewhere/.real.dxf.rl-Q1w2E3", "out/.b.dxf.rl-short", "unused/.u.dxf.rl-Ab3xYz"}) {
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QFileInfo(Path(name)).path()));
    Write(name);
  }
  // Two outputs in one folder count it once; a link's temporary files lie beside its target.
  EXPECT_EQ(temporariesBeside({{"b.png", Path("out/b.dxf")},
                               {"c.png", Path("out/c.dxf")},
                               {"a.png", Path("scans/a.dxf")},
                               {"l.png", Path("out/linked.dxf")}}),
            4u);
  EXPECT_TRUE(QFile::exists(Path("out/.b.dxf.rl-Ab3xYz"))) << "counted, never removed";
}

}  // namespace
}  // namespace rl
