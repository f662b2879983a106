#include "settings/file_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <QFile>
#include <QFileInfo>

#include "tests/settings/test_files.h"

namespace rl {
namespace {

using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

mode_t ModeOf(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_mode & 07777;
}

TEST(FileStore, ReadsRegularFilesOnly) {
  ScratchDir dir;
  const QString file = dir.File(QStringLiteral("s.Ini"));
  WriteBytes(file, QByteArray("a\0b\r\n", 5));
  const QString fifo = dir.File(QStringLiteral("fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

  struct Case {
    QString path;
    FileState state;
    QByteArray bytes;
  };
  const Case cases[] = {
      {file, FileState::Read, QByteArray("a\0b\r\n", 5)},
      {dir.File(QStringLiteral("none.Ini")), FileState::Missing, {}},
      {file + QStringLiteral("/below-a-file"), FileState::Missing, {}},
      {dir.Path(), FileState::Unreadable, {}},
      {fifo, FileState::Unreadable, {}},  // and does not wait for a writer
  };
  for (const Case& c : cases) {
    const FileContent got = ReadWholeFile(c.path);
    EXPECT_EQ(got.state, c.state) << c.path.toStdString();
    EXPECT_EQ(got.bytes, c.bytes) << c.path.toStdString();
  }
}

TEST(FileStore, ReplacementKeepsPermissionsAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  const QString path = dir.File(QStringLiteral("s.Ini"));
  const mode_t oldMask = ::umask(022);
  ASSERT_TRUE(ReplaceFile(path, "first"));
  ::umask(oldMask);
  EXPECT_EQ(ModeOf(path), 0644u);

  ::chmod(QFile::encodeName(path).constData(), 0640);
  ASSERT_TRUE(ReplaceFile(path, "second"));
  EXPECT_EQ(ReadBytes(path), "second");
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(dir.Entries(), QStringList{QStringLiteral("s.Ini")});
}

TEST(FileStore, ASymbolicLinkIsFollowedNotReplaced) {
  ScratchDir dir;
  const QString target = dir.File(QStringLiteral("real.Ini"));
  const QString link = dir.File(QStringLiteral("link.Ini"));
  WriteBytes(target, "old");
  ASSERT_TRUE(QFile::link(target, link));
  ASSERT_TRUE(ReplaceFile(link, "new"));
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST(FileStore, FailedReplacementsLeaveEverythingAsItWas) {
  ScratchDir dir;
  const QString file = dir.File(QStringLiteral("s.Ini"));
  WriteBytes(file, "keep");
  const QString fifo = dir.File(QStringLiteral("fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Each of these fails even for root.
  for (const QString& path : {file + QStringLiteral("/below-a-file"), dir.Path(), fifo,
                              QStringLiteral("/proc/rastline2-test.Ini"), QStringLiteral("/proc/version")})
    EXPECT_FALSE(ReplaceFile(path, "new")) << path.toStdString();
  EXPECT_EQ(ReadBytes(file), "keep");
  EXPECT_EQ(dir.Entries(), (QStringList{QStringLiteral("fifo"), QStringLiteral("s.Ini")}));
}

void ReadOnlyFileAndFolderBody() {
  ScratchDir dir;
  const QString file = dir.File(QStringLiteral("s.Ini"));
  WriteBytes(file, "keep");
  QFile::setPermissions(file, QFileDevice::ReadOwner);
  EXPECT_FALSE(ReplaceFile(file, "new"));
  EXPECT_EQ(ReadBytes(file), "keep");

  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  EXPECT_FALSE(ReplaceFile(file, "new"));
  EXPECT_FALSE(ReplaceFile(dir.File(QStringLiteral("new.Ini")), "new"));
  QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(ReadBytes(file), "keep");
  EXPECT_EQ(dir.Entries(), QStringList{QStringLiteral("s.Ini")});
}

TEST(FileStore, ReadOnlyFileAndFolderAreNotWritten) {
  test::RunAsOrdinaryUser(ReadOnlyFileAndFolderBody);
}

[[noreturn]] void ReplaceUnderSizeLimit(const QString& file) {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{1000, 1000};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::_Exit(ReplaceFile(file, QByteArray(5000, 'n')) ? 1 : 0);
}

// A write that breaks off half-way (here: the file-size limit) must neither
// reach the old file nor leave the new one behind. The limit is set in a
// child process, where it cannot disturb other tests.
TEST(FileStoreDeathTest, AWriteBrokenOffHalfWayIsRolledBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchDir dir;
  const QString file = dir.File(QStringLiteral("s.Ini"));
  WriteBytes(file, QByteArray(100, 'o'));
  EXPECT_EXIT(ReplaceUnderSizeLimit(file), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadBytes(file), QByteArray(100, 'o'));
  EXPECT_EQ(dir.Entries(), QStringList{QStringLiteral("s.Ini")});
}

}  // namespace
}  // namespace rl
