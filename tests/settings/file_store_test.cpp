/*
 * Exercises ReadWholeFile and ReplaceFile on real files in scratch folders and checks both the
 * reported result and what is left on disk: bytes, mode, links and folder entries. Cases that
 * depend on permission bits make their calls as an ordinary user, because root is not held back by
 * those bits. Cases with a lowered file-size limit run in a child process, which hands back a
 * message or an exit code before the parent inspects the folder.
 */
#include "settings/file_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "tests/settings/test_files.h"
#include "tests/support/unprivileged.h"

namespace rl {
namespace {

using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

// The mask drops the file-type bits, so the result compares directly with values such as 0644. A
// failed stat leaves the zeroed struct, which gives 0.
mode_t ModeOf(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_mode & 07777;
}

// An unchanged inode number tells a rewrite in place from a new file renamed over the old one.
ino_t InodeOf(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_ino;
}

// An error_code converts to true on failure, hence the negation.
bool Replaced(const QString& path, QByteArrayView bytes) { return !ReplaceFile(path, bytes); }

// Errors are compared by their text, which can also be carried out of a child process. For 0 it is
// the system's text for success.
std::string Reason(int error) { return std::generic_category().message(error); }

void SetMode(const QString& path, mode_t mode) { ::chmod(QFile::encodeName(path).constData(), mode); }

TEST(FileStore, ReadsRegularFilesOnly) {
  ScratchDir dir;
  const QString file = dir.File(QStringLiteral("s.Ini"));
  // The explicit length 5 keeps the bytes after the embedded NUL, which a plain C string would cut
  // off.
  WriteBytes(file, QByteArray("a\0b\r\n", 5));
  const QString fifo = dir.File(QStringLiteral("fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

  struct Case {
    QString path;
    FileState state;
    QByteArray bytes;
  };
  // A path below a regular file counts as Missing, just like an absent name. The folder and the
  // fifo do exist but are no regular files, so they are Unreadable, and bytes stay empty in all
  // four failing cases.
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
  // With a fixed mask of 022 a new file's usual 0666 becomes 0644, whatever mask the test was
  // started with.
  const mode_t oldMask = ::umask(022);
  ASSERT_TRUE(Replaced(path, "first"));
  ::umask(oldMask);
  EXPECT_EQ(ModeOf(path), 0644u);

  ::chmod(QFile::encodeName(path).constData(), 0640);
  // The old file now has 0640, which differs from the 0644 of a new file, so the mode check below
  // can tell a kept mode from a default one.
  ASSERT_TRUE(Replaced(path, "second"));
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
  ASSERT_TRUE(Replaced(link, "new"));
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST(FileStore, FailedReplacementsLeaveEverythingAsItWas) {
  ScratchDir dir;
  const QString file = dir.File(QStringLiteral("s.Ini"));
  WriteBytes(file, "keep");
  const QString fifo = dir.File(QStringLiteral("fifo"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // Each of these fails even for root, and says why (the /proc cases in
  // words that depend on the kernel).
  const struct {
    QString path;
    std::string reason;
  } cases[] = {
      {file + QStringLiteral("/below-a-file"), Reason(ENOTDIR)},
      {dir.Path(), Reason(EISDIR)},
      {fifo, "Not a regular file"},
      {QStringLiteral("/proc/rastline2-test.Ini"), {}},
      {QStringLiteral("/proc/version"), {}},
  };
  for (const auto& c : cases) {
    const std::error_code error = ReplaceFile(c.path, "new");
    EXPECT_TRUE(error) << c.path.toStdString();
    // An empty reason means that any error will do.
    if (!c.reason.empty()) {
      EXPECT_EQ(error.message(), c.reason) << c.path.toStdString();
    }
  }
  EXPECT_EQ(ReadBytes(file), "keep");
  EXPECT_EQ(dir.Entries(), (QStringList{QStringLiteral("fifo"), QStringLiteral("s.Ini")}));
}

// The steps build on each other: first only the file is read-only, then the folder as well, and
// last a name that does not exist yet is tried in the closed folder. A writable folder does not
// help the first call, although a rename would need no write permission on the file itself.
void ReadOnlyFileAndFolderBody() {
  ScratchDir dir;
  const QString file = dir.File(QStringLiteral("s.Ini"));
  WriteBytes(file, "keep");
  QFile::setPermissions(file, QFileDevice::ReadOwner);
  EXPECT_EQ(ReplaceFile(file, "new").message(), Reason(EACCES));
  QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(ReplaceFile(file, "new").message(), Reason(EACCES));
  EXPECT_EQ(ReplaceFile(dir.File(QStringLiteral("new.Ini")), "new").message(), Reason(EACCES));
  // Deleting entries needs write permission on the folder, so it is given back before the scratch
  // folder goes away.
  QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  EXPECT_EQ(ReadBytes(file), "keep");
  EXPECT_EQ(dir.Entries(), QStringList{QStringLiteral("s.Ini")});
}

TEST(FileStore, ReadOnlyFileAndFolderAreNotWritten) {
  test::RunAsOrdinaryUser(ReadOnlyFileAndFolderBody);
}

// The usual install: the program and its settings file in a folder that only
// the administrator may change, the file's mode opened up for the users. The
// folder takes no new file, so the file is rewritten where it stands.
class SystemFolder : public ::testing::Test {
 protected:
  // The file has to be created before the folder is closed, since 0555 lets an ordinary user add
  // nothing to it.
  void SetUp() override {
    WriteBytes(file_, QByteArray(100, 'o'));
    SetMode(file_, 0666);
    SetMode(dir_.Path(), 0555);
  }
  // Runs before dir_ is destroyed, so the folder can be emptied again.
  void TearDown() override { SetMode(dir_.Path(), 0700); }

  ScratchDir dir_;
  // Initialised from dir_, so it must stay declared after it.
  const QString file_ = dir_.File(QStringLiteral("s.Ini"));
};

TEST_F(SystemFolder, AWritableFileIsRewrittenInPlace) {
  const ino_t inode = InodeOf(file_);
  const QString file = file_;
  const QString fresh = dir_.File(QStringLiteral("new.Ini"));
  // Both messages travel back in one string, joined by a bar. An empty optional means the change
  // of user failed, not that a replacement did.
  const std::optional<std::string> report = test::RunUnprivileged([&] {
    const std::string replaced = ReplaceFile(file, "[S]\r\nA=1\r\n").message();
    const std::string created = ReplaceFile(fresh, "x").message();
    return replaced + "|" + created;
  });
  ASSERT_TRUE(report) << "could not become an ordinary user";
  EXPECT_EQ(*report, Reason(0) + "|" + Reason(EACCES));
  EXPECT_EQ(ReadBytes(file_), "[S]\r\nA=1\r\n");
  // Same inode and same mode: the content changed inside the existing file.
  EXPECT_EQ(InodeOf(file_), inode);
  EXPECT_EQ(ModeOf(file_), 0666u);
  EXPECT_EQ(dir_.Entries(), QStringList{QStringLiteral("s.Ini")});
}

// Written in place, a write that breaks off half-way (here: the file-size
// limit, set in the child only) puts the old content back.
TEST_F(SystemFolder, AnInPlaceWriteBrokenOffHalfWayPutsTheOldContentBack) {
  const QString file = file_;
  const std::optional<std::string> report = test::RunUnprivileged([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // Of the 5000 new bytes only 1000 fit, so the write fails with EFBIG once SIGXFSZ is ignored;
    // by default that signal would end the process. The 100 old bytes stay below the limit and can
    // still be written back.
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return ReplaceFile(file, QByteArray(5000, 'n')).message();
  });
  ASSERT_TRUE(report) << "could not become an ordinary user";
  EXPECT_EQ(*report, Reason(EFBIG));
  EXPECT_EQ(ReadBytes(file_), QByteArray(100, 'o'));
  EXPECT_EQ(dir_.Entries(), QStringList{QStringLiteral("s.Ini")});
}

// A link whose target does not exist yet stays a link; the target is made.
TEST(FileStore, ALinkToAMissingFileCreatesItsTarget) {
  struct Link {
    QString path;  // in the folder
    QString text;  // what it points to; empty: the target's absolute path
  };
  struct Case {
    const char* what;
    std::vector<Link> links;  // the first is the one written to
    QString target;           // in the folder
  };
  // A relative link text is resolved from the folder that holds the link. In the chain, a.Ini
  // leads to sub/b.Ini, whose ../real.Ini starts at sub and so ends at real.Ini in the scratch
  // folder.
  const Case cases[] = {
      {"relative", {{"link.Ini", "real.Ini"}}, "real.Ini"},
      {"into a subfolder", {{"link.Ini", "sub/real.Ini"}}, "sub/real.Ini"},
      {"from a subfolder", {{"sub/link.Ini", "../real.Ini"}}, "real.Ini"},
      {"absolute", {{"link.Ini", {}}}, "real.Ini"},
      {"chain", {{"a.Ini", "sub/b.Ini"}, {"sub/b.Ini", "../real.Ini"}}, "real.Ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ASSERT_TRUE(QDir(dir.Path()).mkdir(QStringLiteral("sub")));
    const QString target = dir.File(c.target);
    for (const Link& link : c.links) {
      const QString text = link.text.isEmpty() ? target : link.text;
      // symlink stores the text without looking for the target, so links can be made before what
      // they point to exists.
      ASSERT_EQ(
          ::symlink(QFile::encodeName(text).constData(), QFile::encodeName(dir.File(link.path)).constData()),
          0);
    }
    const mode_t oldMask = ::umask(022);
    const std::error_code error = ReplaceFile(dir.File(c.links.front().path), "new");
    ::umask(oldMask);
    EXPECT_FALSE(error) << error.message();
    // Every link of a chain must survive, not just the one written to.
    for (const Link& link : c.links)
      EXPECT_TRUE(QFileInfo(dir.File(link.path)).isSymLink()) << link.path.toStdString();
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(ModeOf(target), 0644u);
  }
}

TEST(FileStore, ALinkThatLeadsNowhereIsAWriteErrorAndStays) {
  ScratchDir dir;
  const QString intoNothing = dir.File(QStringLiteral("nothing.Ini"));
  const QString loop = dir.File(QStringLiteral("loop.Ini"));
  // The folder named missing does not exist, so the target cannot be created there and the result
  // is ENOENT. The second link points to itself, which gives ELOOP.
  ASSERT_EQ(::symlink("missing/real.Ini", QFile::encodeName(intoNothing).constData()), 0);
  ASSERT_EQ(::symlink("loop.Ini", QFile::encodeName(loop).constData()), 0);
  EXPECT_EQ(ReplaceFile(intoNothing, "new").message(), Reason(ENOENT));
  EXPECT_EQ(ReplaceFile(loop, "new").message(), Reason(ELOOP));
  // symLinkTarget returns an absolute path, hence the comparison with a full path although the
  // link text is relative.
  EXPECT_EQ(QFileInfo(intoNothing).symLinkTarget(), dir.File(QStringLiteral("missing/real.Ini")));
  EXPECT_EQ(dir.Entries(), (QStringList{QStringLiteral("loop.Ini"), QStringLiteral("nothing.Ini")}));
}

// Lowers the limit for its whole process and never returns, so it must run in a child. Exit code 0
// stands for the expected file_too_large error; success or any other error gives 1.
[[noreturn]] void ReplaceUnderSizeLimit(const QString& file) {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{1000, 1000};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::_Exit(ReplaceFile(file, QByteArray(5000, 'n')) == std::errc::file_too_large ? 0 : 1);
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
