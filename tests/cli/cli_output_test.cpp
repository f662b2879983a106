// The pending output: a hidden temporary file beside the final name, made
// exclusively, renamed over the final name only on commit and removed
// otherwise.
#include "cli/cli_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <set>

#include "dxf/dxf_error.h"

namespace rl {
namespace {

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

QStringList Entries(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void Write(const std::string& path, const QByteArray& bytes) {
  QFile f(QFile::decodeName(path.c_str()));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(CliOutput, TemporaryNames) {
  EXPECT_EQ(temporaryNameFor("/out/plan.dxf", "Ab3xYz"), "/out/.plan.dxf.rl-Ab3xYz");
  EXPECT_EQ(temporaryNameFor("plan.dxf", "Ab3xYz"), ".plan.dxf.rl-Ab3xYz");
  EXPECT_EQ(temporaryNameFor("a.b/c.dxf", "000000"), "a.b/.c.dxf.rl-000000");
}

TEST(CliOutput, CommitReplacesTheFinalFileInOneStep) {
  QTemporaryDir dir;
  const QString final = dir.filePath("plan.dxf");
  Write(Local(final), "old drawing");
  {
    PendingOutput out(Local(final));
    EXPECT_EQ(out.finalPath(), Local(final));
    const QString temporary = QFile::decodeName(out.temporaryPath().c_str());
    EXPECT_TRUE(temporary.startsWith(dir.filePath(".plan.dxf.rl-"))) << out.temporaryPath();
    EXPECT_EQ(Read(temporary), "") << "made empty";
    Write(out.temporaryPath(), "new drawing");
    EXPECT_EQ(Read(final), "old drawing") << "the final name is untouched until the commit";
    out.commit();
  }
  EXPECT_EQ(Read(final), "new drawing");
  EXPECT_EQ(Entries(dir), QStringList{"plan.dxf"});
}

TEST(CliOutput, WithoutCommitNothingRemains) {
  QTemporaryDir dir;
  const QString final = dir.filePath("plan.dxf");
  {
    PendingOutput out(Local(final));
    Write(out.temporaryPath(), "half a drawing");
  }
  EXPECT_TRUE(Entries(dir).isEmpty());

  Write(Local(final), "whole drawing");
  { PendingOutput out(Local(final)); }
  EXPECT_EQ(Read(final), "whole drawing") << "an existing file stays as it was";
  EXPECT_EQ(Entries(dir), QStringList{"plan.dxf"});
}

TEST(CliOutput, SeveralAtOnceGetTheirOwnFiles) {
  QTemporaryDir dir;
  const std::string final = Local(dir.filePath("plan.dxf"));
  std::vector<std::unique_ptr<PendingOutput>> outputs;
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    outputs.push_back(std::make_unique<PendingOutput>(final));
    names.insert(outputs.back()->temporaryPath());
  }
  EXPECT_EQ(names.size(), 50u);
  outputs.clear();
  EXPECT_TRUE(Entries(dir).isEmpty());
}

TEST(CliOutput, ModeIsThatOfAnyNewFile) {
  QTemporaryDir dir;
  const mode_t old = ::umask(022);
  {
    PendingOutput out(Local(dir.filePath("plan.dxf")));
    out.commit();
  }
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(Local(dir.filePath("plan.dxf")).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(CliOutput, FailuresThrowNamingTheFile) {
  QTemporaryDir dir;
  try {
    PendingOutput out(Local(dir.filePath("missing/plan.dxf")));
    FAIL() << "a missing folder takes no file";
  } catch (const DxfError& e) {
    EXPECT_NE(std::string(e.what()).find("missing/.plan.dxf.rl-"), std::string::npos) << e.what();
  }
  // The final name is a folder: the rename fails and the temporary file goes.
  ASSERT_TRUE(QDir(dir.path()).mkpath("taken.dxf/inside"));
  {
    PendingOutput out(Local(dir.filePath("taken.dxf")));
    EXPECT_THROW(out.commit(), DxfError);
  }
  EXPECT_EQ(Entries(dir), QStringList{"taken.dxf"});
}

}  // namespace
}  // namespace rl
