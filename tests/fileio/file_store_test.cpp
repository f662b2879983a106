#include "fileio/file_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fileio/scratch_folder.h"
#include "tests/support/unprivileged.h"

namespace rl {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::ScratchFolder;
using test::writeBytes;
using Names = std::vector<std::string>;

mode_t modeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

ino_t inodeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_ino;
}

bool isSymLink(const std::string& path) { return fs::is_symlink(fs::symlink_status(path)); }

bool replaced(const std::string& path, std::string_view bytes) { return !replaceFile(path, bytes); }

std::string reason(int error) { return std::generic_category().message(error); }

TEST(FileStore, ReadsRegularFilesOnly) {
  ScratchFolder dir;
  const std::string file = dir.file("s.Ini");
  writeBytes(file, std::string("a\0b\r\n", 5));
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    std::string path;
    FileState state;
    std::string bytes;
  };
  const Case cases[] = {
      {file, FileState::Read, std::string("a\0b\r\n", 5)},
      {dir.file("none.Ini"), FileState::Missing, {}},
      {file + "/below-a-file", FileState::Missing, {}},
      {dir.path(), FileState::Unreadable, {}},
      {fifo, FileState::Unreadable, {}},  // and does not wait for a writer
  };
  for (const Case& c : cases) {
    const FileContent got = readWholeFile(c.path);
    EXPECT_EQ(got.state, c.state) << c.path;
    EXPECT_EQ(got.bytes, c.bytes) << c.path;
  }
}

TEST(FileStore, ReplacementKeepsPermissionsAndLeavesNoTemporaryFile) {
  ScratchFolder dir;
  const std::string path = dir.file("s.Ini");
  const mode_t oldMask = ::umask(022);
  ASSERT_TRUE(replaced(path, "first"));
  ::umask(oldMask);
  EXPECT_EQ(modeOf(path), 0644u);

  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(replaced(path, "second"));
  EXPECT_EQ(readBytes(path), "second");
  EXPECT_EQ(modeOf(path), 0640u);
  EXPECT_EQ(dir.entries(), Names{"s.Ini"});
}

TEST(FileStore, AReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  ScratchFolder dir;
  const std::string path = dir.file("s.Ini");
  writeBytes(path, "nobody's settings");
  ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(path.c_str(), 02750), 0);  // set-group-id, which a change of owner clears
  ASSERT_TRUE(replaced(path, "root's settings"));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 02750u) << "the mode given after the owner";
}

TEST(FileStore, ASymbolicLinkIsFollowedNotReplaced) {
  ScratchFolder dir;
  const std::string target = dir.file("real.Ini");
  const std::string link = dir.file("link.Ini");
  writeBytes(target, "old");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  ASSERT_TRUE(replaced(link, "new"));
  EXPECT_EQ(readBytes(target), "new");
  EXPECT_TRUE(isSymLink(link));
}

TEST(FileStore, FailedReplacementsLeaveEverythingAsItWas) {
  ScratchFolder dir;
  const std::string file = dir.file("s.Ini");
  writeBytes(file, "keep");
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Each of these fails even for root, and says why (the /proc cases in
  // words that depend on the kernel).
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {file + "/below-a-file", reason(ENOTDIR)}, {dir.path(), reason(EISDIR)}, {fifo, "Not a regular file"},
      {"/proc/rastline2-test.Ini", {}},          {"/proc/version", {}},
  };
  for (const auto& c : cases) {
    const std::error_code error = replaceFile(c.path, "new");
    EXPECT_TRUE(error) << c.path;
    if (!c.reason.empty()) {
      EXPECT_EQ(error.message(), c.reason) << c.path;
    }
  }
  EXPECT_EQ(readBytes(file), "keep");
  EXPECT_EQ(dir.entries(), (Names{"fifo", "s.Ini"}));
}

void readOnlyFileAndFolderBody() {
  ScratchFolder dir;
  const std::string file = dir.file("s.Ini");
  writeBytes(file, "keep");
  ::chmod(file.c_str(), 0400);
  EXPECT_EQ(replaceFile(file, "new").message(), reason(EACCES));
  ::chmod(dir.path().c_str(), 0500);
  EXPECT_EQ(replaceFile(file, "new").message(), reason(EACCES));
  EXPECT_EQ(replaceFile(dir.file("new.Ini"), "new").message(), reason(EACCES));
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(readBytes(file), "keep");
  EXPECT_EQ(dir.entries(), Names{"s.Ini"});
}

TEST(FileStore, ReadOnlyFileAndFolderAreNotWritten) { test::runAsOrdinaryUser(readOnlyFileAndFolderBody); }

// The usual install: the program and its settings file in a folder that only
// the administrator may change, the file's mode opened up for the users. The
// folder takes no new file, so the file is rewritten where it stands.
class SystemFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    writeBytes(file_, std::string(100, 'o'));
    ::chmod(file_.c_str(), 0666);
    ::chmod(dir_.path().c_str(), 0555);
  }
  void TearDown() override { ::chmod(dir_.path().c_str(), 0700); }

  ScratchFolder dir_;
  const std::string file_ = dir_.file("s.Ini");
};

TEST_F(SystemFolder, AWritableFileIsRewrittenInPlace) {
  const ino_t inode = inodeOf(file_);
  const std::string file = file_;
  const std::string fresh = dir_.file("new.Ini");
  const std::optional<std::string> report = test::runUnprivileged([&] {
    const std::string replaced = replaceFile(file, "[S]\r\nA=1\r\n").message();
    const std::string created = replaceFile(fresh, "x").message();
    return replaced + "|" + created;
  });
  ASSERT_TRUE(report) << "could not become an ordinary user";
  EXPECT_EQ(*report, reason(0) + "|" + reason(EACCES));
  EXPECT_EQ(readBytes(file_), "[S]\r\nA=1\r\n");
  EXPECT_EQ(inodeOf(file_), inode);
  EXPECT_EQ(modeOf(file_), 0666u);
  EXPECT_EQ(dir_.entries(), Names{"s.Ini"});
}

// Written in place, a write that breaks off half-way (here: the file-size
// limit, set in the child only) puts the old content back.
TEST_F(SystemFolder, AnInPlaceWriteBrokenOffHalfWayPutsTheOldContentBack) {
  const std::string file = file_;
  const std::optional<std::string> report = test::runUnprivileged([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return replaceFile(file, std::string(5000, 'n')).message();
  });
  ASSERT_TRUE(report) << "could not become an ordinary user";
  EXPECT_EQ(*report, reason(EFBIG));
  EXPECT_EQ(readBytes(file_), std::string(100, 'o'));
  EXPECT_EQ(dir_.entries(), Names{"s.Ini"});
}

// A link whose target does not exist yet stays a link; the target is made.
TEST(FileStore, ALinkToAMissingFileCreatesItsTarget) {
  struct Link {
    std::string path;  // in the folder
    std::string text;  // what it points to; empty: the target's absolute path
  };
  struct Case {
    const char* what;
    std::vector<Link> links;  // the first is the one written to
    std::string target;       // in the folder
  };
  const Case cases[] = {
      {"relative", {{"link.Ini", "real.Ini"}}, "real.Ini"},
      {"into a subfolder", {{"link.Ini", "sub/real.Ini"}}, "sub/real.Ini"},
      {"from a subfolder", {{"sub/link.Ini", "../real.Ini"}}, "real.Ini"},
      {"absolute", {{"link.Ini", {}}}, "real.Ini"},
      {"chain", {{"a.Ini", "sub/b.Ini"}, {"sub/b.Ini", "../real.Ini"}}, "real.Ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder dir;
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
    const std::string target = dir.file(c.target);
    for (const Link& link : c.links) {
      const std::string text = link.text.empty() ? target : link.text;
      ASSERT_EQ(::symlink(text.c_str(), dir.file(link.path).c_str()), 0);
    }
    const mode_t oldMask = ::umask(022);
    const std::error_code error = replaceFile(dir.file(c.links.front().path), "new");
    ::umask(oldMask);
    EXPECT_FALSE(error) << error.message();
    for (const Link& link : c.links) EXPECT_TRUE(isSymLink(dir.file(link.path))) << link.path;
    EXPECT_FALSE(isSymLink(target));
    EXPECT_EQ(readBytes(target), "new");
    EXPECT_EQ(modeOf(target), 0644u);
  }
}

TEST(FileStore, ALinkThatLeadsNowhereIsAWriteErrorAndStays) {
  ScratchFolder dir;
  const std::string intoNothing = dir.file("nothing.Ini");
  const std::string loop = dir.file("loop.Ini");
  ASSERT_EQ(::symlink("missing/real.Ini", intoNothing.c_str()), 0);
  ASSERT_EQ(::symlink("loop.Ini", loop.c_str()), 0);
  EXPECT_EQ(replaceFile(intoNothing, "new").message(), reason(ENOENT));
  EXPECT_EQ(replaceFile(loop, "new").message(), reason(ELOOP));
  EXPECT_EQ(fs::read_symlink(intoNothing), fs::path("missing/real.Ini"));
  EXPECT_EQ(dir.entries(), (Names{"loop.Ini", "nothing.Ini"}));
}

[[noreturn]] void replaceUnderSizeLimit(const std::string& file) {
  ::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{1000, 1000};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::_Exit(replaceFile(file, std::string(5000, 'n')) == std::errc::file_too_large ? 0 : 1);
}

// A write that breaks off half-way (here: the file-size limit) must neither
// reach the old file nor leave the new one behind. The limit is set in a
// child process, where it cannot disturb other tests.
TEST(FileStoreDeathTest, AWriteBrokenOffHalfWayIsRolledBack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchFolder dir;
  const std::string file = dir.file("s.Ini");
  writeBytes(file, std::string(100, 'o'));
  EXPECT_EXIT(replaceUnderSizeLimit(file), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readBytes(file), std::string(100, 'o'));
  EXPECT_EQ(dir.entries(), Names{"s.Ini"});
}

}  // namespace
}  // namespace rl
