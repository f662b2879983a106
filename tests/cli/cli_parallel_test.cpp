// The README's recipe for a batch across machines, run here with GNU
// parallel on this machine only (":" in the login file): shards handed out
// to free slots convert the list exactly once, a failing sheet fails its
// shard only, and the DXF files are those of one run over the whole list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/cli/cli_process.h"

namespace rl {
namespace {

// Converts the same ten sheets twice, nine readable and one broken, and compares the results. The
// first pass is split into four shards that GNU parallel starts on two slots, and the second is a
// single run. Both use the scratch folder as working directory, so the relative names in the list
// and the options resolve there. Exit codes, report lines and DXF files together show that each
// sheet was handled once.
const QString kProgram = QStringLiteral(RASTLINE2_PROGRAM);

QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(CliParallel, ShardsAcrossParallelSlotsConvertTheListOnce) {
  const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
  ASSERT_FALSE(parallel.isEmpty()) << "GNU parallel is missing (scripts/install-deps.sh installs it)";
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("scans"));
  QByteArray list;
  for (int i = 0; i < 9; ++i) {
    QImage image(40 + i, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = i; x < image.width(); x += 3) image.setPixel(x, i, qRgb(0, 0, 0));
    const QString name = QStringLiteral("scans/sheet%1.png").arg(i);
    ASSERT_TRUE(image.save(dir.filePath(name)));
    list += name.toUtf8() + "\n";
  }
  QFile broken(dir.filePath("scans/sheet9.png"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("no image\n");
  broken.close();
  list += "scans/sheet9.png\n";
  QFile listFile(dir.filePath("list.txt"));
  ASSERT_TRUE(listFile.open(QIODevice::WriteOnly));
  listFile.write(list);
  listFile.close();
  QFile nodes(dir.filePath("nodes.txt"));
  ASSERT_TRUE(nodes.open(QIODevice::WriteOnly));
  nodes.write("2/:\n");  // two slots on this machine; other lines would name ssh logins
  nodes.close();
  ASSERT_TRUE(QDir(dir.path()).mkpath("reports"));

  const test::ProgramRun run = test::runProgram(parallel,
                                                {"--will-cite",
                                                 "--sshloginfile",
                                                 "nodes.txt",
                                                 "--workdir",
                                                 dir.path(),
                                                 "--halt",
                                                 "never",
                                                 kProgram,
                                                 "convert",
                                                 "--quiet",
                                                 "--files-from",
                                                 "list.txt",
                                                 "--output-dir",
                                                 "dxf",
                                                 "--shard",
                                                 "{}/4",
                                                 "--skip-existing",
                                                 "--report",
                                                 "reports/{}.jsonl",
                                                 ":::",
                                                 "1",
                                                 "2",
                                                 "3",
                                                 "4"},
                                                dir.path());
  EXPECT_EQ(run.exitCode, 1) << "one shard held the broken sheet\n" << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("scans/sheet9.png")) << run.err.toStdString();

  int lines = 0;
  for (int k = 1; k <= 4; ++k)
    lines += read(dir.filePath(QStringLiteral("reports/%1.jsonl").arg(k))).count('\n');
  EXPECT_EQ(lines, 4 + 10) << "a first line each, then a line a sheet";
  const test::ProgramRun whole = test::runProgram(
      kProgram, {"convert", "--quiet", "--files-from", "list.txt", "--output-dir", "one"}, dir.path());
  EXPECT_EQ(whole.exitCode, 1);
  for (int i = 0; i < 9; ++i) {
    const QString name = QStringLiteral("sheet%1.dxf").arg(i);
    EXPECT_EQ(read(dir.filePath("dxf/" + name)), read(dir.filePath("one/" + name))) << name.toStdString();
  }
  EXPECT_EQ(QDir(dir.filePath("dxf")).entryList(QDir::Files | QDir::Hidden).size(), 9);
}

}  // namespace
}  // namespace rl
