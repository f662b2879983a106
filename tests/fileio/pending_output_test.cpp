// The pending output: a hidden temporary file beside the final name, made
// exclusively, renamed over the final name only on commit and removed
// otherwise.
#include "fileio/pending_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fileio/file_error.h"
#include "tests/fileio/scratch_folder.h"
#include "tests/support/unprivileged.h"

namespace rl {
namespace {

using test::readBytes;
using test::ScratchFolder;
using test::writeBytes;
using Names = std::vector<std::string>;

// Exercises PendingOutput on real files: a test constructs it, writes to temporaryPath(), then
// commits or lets the scope end, and looks at what the folder holds. The inner braces matter,
// because the destructor has to run before the final checks. The naming tests call
// temporaryNameFor alone and touch no disk. This helper returns "<missing>" for an absent file, so
// that absent and empty stay distinguishable.
std::string readOrMissing(const std::string& path) {
  return std::filesystem::exists(path) ? readBytes(path) : "<missing>";
}

TEST(PendingOutput, TemporaryNames) {
  EXPECT_EQ(temporaryNameFor("/out/plan.dxf", "Ab3xYz"), "/out/.plan.dxf.rl-Ab3xYz");
  EXPECT_EQ(temporaryNameFor("plan.dxf", "Ab3xYz"), ".plan.dxf.rl-Ab3xYz");
  // The leading dot belongs after the last slash; the dot in the folder name "a.b" plays no part.
  EXPECT_EQ(temporaryNameFor("a.b/c.dxf", "000000"), "a.b/.c.dxf.rl-000000");
}

// std::string's fill constructor repeats a single byte, which cannot build a run of three-byte
// characters.
std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// The temporary name adds 11 bytes: the leading dot, ".rl-" and a six-character suffix. A final
// name of 244 bytes therefore gives exactly 255 and stays whole, while one of 245 must lose a
// byte.
TEST(PendingOutput, TemporaryNamesFitWheneverTheFinalNameFits) {
  const std::string kanji = "\xE5\x9B\xB3";  // 図: three bytes
  const struct {
    std::string name;
    std::string kept;  // of name, in the temporary name
  } cases[] = {
      {std::string(244, 'a'), std::string(244, 'a')},  // fits as it is
      {std::string(245, 'a'), std::string(244, 'a')},
      {std::string(255, 'a'), std::string(244, 'a')},
      // 254 bytes; the cut at 244 falls inside the 81st 図, which goes whole.
      {"aa" + repeated(kanji, 84), "aa" + repeated(kanji, 80)},
  };
  for (const auto& c : cases) {
    const std::string temporary = temporaryNameFor("dir/" + c.name, "Ab3xYz");
    EXPECT_EQ(temporary, "dir/." + c.kept + ".rl-Ab3xYz") << c.name.size();
    // The limit applies to one path component, so the 4 bytes of "dir/" are taken off. The kanji
    // row keeps 2 + 80 * 3 = 242 bytes and comes to 253.
    EXPECT_LE(temporary.size() - 4, kMaxFileNameBytes) << c.name.size();
  }
}

TEST(PendingOutput, AFinalNameOfTheLongestLengthIsWritten) {
  ScratchFolder dir;
  // 245 is the shortest length whose temporary name has to be cut, 255 the longest tested. The
  // commit must still produce the full name, not the shortened one.
  for (const std::size_t length : {245u, 255u}) {
    const std::string final = dir.file(std::string(length - 4, 'p') + ".dxf");
    {
      PendingOutput out(final);
      writeBytes(out.temporaryPath(), "drawing");
      out.commit();
    }
    EXPECT_EQ(readOrMissing(final), "drawing") << length;
  }
}

TEST(PendingOutput, CommitReplacesTheFinalFileInOneStep) {
  ScratchFolder dir;
  const std::string final = dir.file("plan.dxf");
  writeBytes(final, "old drawing");
  {
    PendingOutput out(final);
    EXPECT_EQ(out.finalPath(), final);
    // Only the prefix is compared, since the suffix differs from one output to the next.
    EXPECT_TRUE(out.temporaryPath().starts_with(dir.file(".plan.dxf.rl-"))) << out.temporaryPath();
    // An empty string here proves that the constructor has already created the file; an absent one
    // would read "<missing>".
    EXPECT_EQ(readOrMissing(out.temporaryPath()), "") << "made empty";
    writeBytes(out.temporaryPath(), "new drawing");
    EXPECT_EQ(readOrMissing(final), "old drawing") << "the final name is untouched until the commit";
    out.commit();
  }
  EXPECT_EQ(readOrMissing(final), "new drawing");
  EXPECT_EQ(dir.entries(), Names{"plan.dxf"});
}

TEST(PendingOutput, WithoutCommitNothingRemains) {
  ScratchFolder dir;
  const std::string final = dir.file("plan.dxf");
  {
    PendingOutput out(final);
    writeBytes(out.temporaryPath(), "half a drawing");
  }
  EXPECT_TRUE(dir.entries().empty());

  // The same abandonment again, now with a file already under the final name.
  writeBytes(final, "whole drawing");
  { PendingOutput out(final); }
  EXPECT_EQ(readOrMissing(final), "whole drawing") << "an existing file stays as it was";
  EXPECT_EQ(dir.entries(), Names{"plan.dxf"});
}

TEST(PendingOutput, SeveralAtOnceGetTheirOwnFiles) {
  ScratchFolder dir;
  const std::string final = dir.file("plan.dxf");
  // Holding all fifty alive together forces the names to differ at the same moment. A repeated
  // name would leave the set smaller than 50.
  std::vector<std::unique_ptr<PendingOutput>> outputs;
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    outputs.push_back(std::make_unique<PendingOutput>(final));
    names.insert(outputs.back()->temporaryPath());
  }
  EXPECT_EQ(names.size(), 50u);
  // Destroys the outputs before the folder is listed. None was committed, so not even plan.dxf may
  // appear.
  outputs.clear();
  EXPECT_TRUE(dir.entries().empty());
}

TEST(PendingOutput, ModeIsThatOfAnyNewFile) {
  ScratchFolder dir;
  // The umask belongs to the whole process, so it is fixed for the test and put back afterwards.
  // With 022 an ordinary new file gets 0666 less those bits, which is 0644.
  const mode_t old = ::umask(022);
  {
    PendingOutput out(dir.file("plan.dxf"));
    out.commit();
  }
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("plan.dxf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// An existing output is replaced as writing it where it stands would:
// through symbolic links to their final target (made when missing), the
// links kept, and with the replaced file's mode.
TEST(PendingOutput, ReplacesAsWritingTheFileWould) {
  struct Case {
    const char* name;
    // An empty string is a third case: the link then holds the target's absolute path.
    const char* link;    // "plan.dxf" links to this, or none when null
    const char* target;  // the file that ends up holding the drawing
    mode_t mode;         // of an existing target; 0: none there
  };
  const Case cases[] = {
      {"plain file keeps its mode", nullptr, "plan.dxf", 0640},
      {"absolute link to a file", "", "out/real.dxf", 0600},
      {"relative link to a file", "out/real.dxf", "out/real.dxf", 0644},
      {"link to a missing file", "out/real.dxf", "out/real.dxf", 0},
      {"link to a link", "hop.dxf", "out/real.dxf", 0664},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder dir;
    // Made for every case, because the link to a missing file still needs its target's folder to
    // exist.
    ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0700), 0);
    const std::string target = dir.file(c.target);
    if (c.mode != 0) {
      writeBytes(target, "old drawing");
      // An explicit chmod sets the exact bits, whereas a mode given at creation is filtered by the
      // umask: 0664 under 022 would become 0644.
      ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    }
    if (c.link) {
      const std::string to = *c.link ? std::string(c.link) : target;
      ASSERT_EQ(::symlink(to.c_str(), dir.file("plan.dxf").c_str()), 0);
      // Completes the chain plan.dxf to hop.dxf to out/real.dxf, so resolving just one link would
      // replace hop.dxf instead of the drawing.
      if (std::string(c.link) == "hop.dxf") {
        ASSERT_EQ(::symlink("out/real.dxf", dir.file("hop.dxf").c_str()), 0);
      }
    }
    {
      PendingOutput out(dir.file("plan.dxf"));
      // The name is reported as the caller gave it, even when the drawing goes to a link's target.
      EXPECT_EQ(out.finalPath(), dir.file("plan.dxf"));
      writeBytes(out.temporaryPath(), "new drawing");
      out.commit();
    }
    EXPECT_EQ(readOrMissing(target), "new drawing");
    struct stat st {};
    // lstat looks at the link itself; the stat below follows it to the target.
    ASSERT_EQ(::lstat(dir.file("plan.dxf").c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), c.link != nullptr) << "a link stays a link";
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // With no earlier file there is no mode to keep, and the new one depends on the umask of the
    // test run.
    if (c.mode != 0) {
      EXPECT_EQ(st.st_mode & 07777, c.mode);
    }
  }
}

// Kept as a separate function so that it can run as an ordinary user, since root is not held back
// by permission bits.
void readOnlyOutputBody() {
  ScratchFolder dir;
  const std::string final = dir.file("plan.dxf");
  writeBytes(final, "kept drawing");
  ::chmod(final.c_str(), 0444);
  ::symlink("plan.dxf", dir.file("link.dxf").c_str());
  for (const std::string& name : {final, dir.file("link.dxf")}) {
    try {
      // The refusal must come from the constructor, before any drawing is written. A rename asks
      // for write permission on the folder, not on the file replaced, so it would not stop this by
      // itself.
      PendingOutput out(name);
      ADD_FAILURE() << "a read-only file was taken for replacing: " << name;
    } catch (const FileError& e) {
      EXPECT_EQ(e.code(), std::error_code(EACCES, std::generic_category())) << e.what();
      // For the link, the message must carry the link's own name, not that of the file it points
      // to.
      EXPECT_NE(std::string(e.what()).find("replace " + name), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(readBytes(final), "kept drawing");
  EXPECT_EQ(dir.entries(), (Names{"link.dxf", "plan.dxf"})) << "no temporary file made";
}

TEST(PendingOutput, ReadOnlyFileIsRefused) { test::runAsOrdinaryUser(readOnlyOutputBody); }

TEST(PendingOutput, FailuresThrowNamingTheFile) {
  ScratchFolder dir;
  try {
    PendingOutput out(dir.file("missing/plan.dxf"));
    FAIL() << "a missing folder takes no file";
  } catch (const FileError& e) {
    // The message names the temporary file, as creating that is the step that fails.
    EXPECT_NE(std::string(e.what()).find("missing/.plan.dxf.rl-"), std::string::npos) << e.what();
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
  }
  // The final name is a folder: the rename fails and the temporary file goes.
  std::filesystem::create_directories(dir.file("taken.dxf/inside"));
  {
    // Constructing succeeds although the final name is a folder; the error appears only at the
    // commit.
    PendingOutput out(dir.file("taken.dxf"));
    // The try block sits inside the lifetime of out, so the handler can still ask it for the
    // temporary path.
    try {
      out.commit();
      FAIL() << "a folder is not replaced by a file";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot rename " + out.temporaryPath() + " to " +
                                           dir.file("taken.dxf") + ": " +
                                           std::generic_category().message(EISDIR));
    }
  }
  EXPECT_EQ(dir.entries(), Names{"taken.dxf"});
}

}  // namespace
}  // namespace rl
