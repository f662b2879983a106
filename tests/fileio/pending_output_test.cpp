// The pending output: a hidden temporary file beside the final name, made
// exclusively, renamed over the final name only on commit and removed
// otherwise.
#include "fileio/pending_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <memory>
#include <optional>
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

TEST(PendingOutput, FailuresThrowNamingTheFinalFileNeverTheTemporaryOne) {
  ScratchFolder dir;
  try {
    PendingOutput out(dir.file("missing/plan.dxf"));
    FAIL() << "a missing folder takes no file";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create " + dir.file("missing/plan.dxf") + ": " +
                                         std::generic_category().message(ENOENT));
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
  }
  // A folder takes the final name after the start: the commit refuses it and
  // the temporary file goes.
  {
    PendingOutput out(dir.file("taken.dxf"));
    std::filesystem::create_directories(dir.file("taken.dxf/inside"));
    try {
      out.commit();
      FAIL() << "a folder is not replaced by a file";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Cannot replace " + dir.file("taken.dxf") + ": " + std::generic_category().message(EISDIR));
    }
  }
  EXPECT_EQ(dir.entries(), Names{"taken.dxf"});
}

// What a name must be for an output: nothing there yet or a regular file
// (through links), and short enough for the file system with its temporary
// name too. PendingOutput refuses the others before it makes anything.
TEST(PendingOutput, NamesThatCannotHoldTheOutputAreRefusedBeforeAnythingIsMade) {
  ScratchFolder dir;
  writeBytes(dir.file("plain.dxf"), "old");
  ASSERT_EQ(::mkfifo(dir.file("fifo.dxf").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(dir.file("folder.dxf").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("plain.dxf", dir.file("to-plain.dxf").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere.dxf", dir.file("dangling.dxf").c_str()), 0);
  ASSERT_EQ(::symlink("fifo.dxf", dir.file("to-fifo.dxf").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", dir.file("to-null.dxf").c_str()), 0);
  ASSERT_EQ(::symlink("loop-b.dxf", dir.file("loop-a.dxf").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a.dxf", dir.file("loop-b.dxf").c_str()), 0);
  // A folder that leaves 50 to 250 bytes of the longest path.
  std::string deep = dir.path();
  while (deep.size() < PATH_MAX - 250) {
    deep += "/" + std::string(200, 'd');
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0) << deep.size();
  }
  // A name in it whose path is PATH_MAX - 1 - spare bytes long.
  const auto deepName = [&](std::size_t spare) {
    return deep + "/" + std::string(PATH_MAX - 2 - spare - deep.size(), 'p');
  };

  const std::string notRegular = "Not a regular file";
  const std::string tooLong = std::generic_category().message(ENAMETOOLONG);
  const struct {
    std::string name;
    std::string problem;  // empty: none
  } cases[] = {
      {dir.file("plain.dxf"), ""},
      {dir.file("new.dxf"), ""},
      {dir.file("to-plain.dxf"), ""},
      {dir.file("dangling.dxf"), ""},
      {dir.file(std::string(251, 'a') + ".dxf"), ""},
      {deepName(11), ""},  // room for the temporary name's period and suffix
      {dir.file("fifo.dxf"), notRegular},
      {dir.file("to-fifo.dxf"), notRegular},
      {dir.file("to-null.dxf"), notRegular},
      {"/dev/full", notRegular},
      {dir.file("folder.dxf"), std::generic_category().message(EISDIR)},
      {dir.file("loop-a.dxf"), std::generic_category().message(ELOOP)},
      {dir.file(std::string(252, 'a') + ".dxf"), tooLong},
      {dir.file(std::string(300, 'a') + "/plan.dxf"), tooLong},
      {deepName(10), tooLong},  // it fits, but its temporary name would not
      {deepName(0), tooLong},
      {deep + "/" + std::string(PATH_MAX - deep.size(), 'p'), tooLong},
  };
  const std::vector<std::string> before = dir.entries();
  for (const auto& c : cases) {
    const std::string label = c.name.substr(c.name.rfind('/') + 1, 40);
    const std::error_code problem = outputNameProblem(c.name);
    EXPECT_EQ(problem ? problem.message() : "", c.problem) << label;
    if (c.problem.empty()) continue;
    try {
      PendingOutput out(c.name);
      ADD_FAILURE() << "taken: " << label;
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot write " + c.name + ": " + c.problem) << label;
    }
  }
  EXPECT_EQ(dir.entries(), before) << "nothing made, nothing replaced";
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("fifo.dxf").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(PendingOutput, ACommitNeverReplacesWhatIsNoRegularFile) {
  ScratchFolder dir;
  const std::string final = dir.file("plan.dxf");
  {
    PendingOutput out(final);
    ASSERT_EQ(::mkfifo(final.c_str(), 0600), 0);  // while the drawing was written
    EXPECT_THROW(out.commit(), FileError);
  }
  struct stat st {};
  ASSERT_EQ(::lstat(final.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(dir.entries(), Names{"plan.dxf"});
}

struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  friend bool operator==(const Owner&, const Owner&) = default;
};

Owner ownerOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

std::string replaceWith(const std::string& final, const std::string& bytes) {
  try {
    PendingOutput out(final);
    writeBytes(out.temporaryPath(), bytes);
    out.commit();
    return {};
  } catch (const FileError& e) {
    return e.what();
  }
}

TEST(PendingOutput, AReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  ScratchFolder dir;
  const std::string final = dir.file("plan.dxf");
  writeBytes(final, "nobody's drawing");
  ASSERT_EQ(::chown(final.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(final.c_str(), 02750), 0);  // set-group-id, which a change of owner clears
  EXPECT_EQ(replaceWith(final, "root's drawing"), "");
  EXPECT_EQ(readBytes(final), "root's drawing");
  EXPECT_EQ(ownerOf(final), (Owner{65534, 65534, 02750})) << "the mode given after the owner";
}

// An ordinary user may not give a file away: the replaced file is then the
// user's own, and the refusal no failure.
TEST(PendingOutput, AnOwnerThisUserMayNotGiveIsNoFailure) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another user";
  ScratchFolder dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string final = dir.file("plan.dxf");
  writeBytes(final, "root's drawing");
  ASSERT_EQ(::chmod(final.c_str(), 0666), 0);
  const std::optional<std::string> outcome = test::runUnprivileged([&] {
    const std::string error = replaceWith(final, "nobody's drawing");
    return error.empty() ? readBytes(final) : error;
  });
  ASSERT_TRUE(outcome.has_value()) << "could not run as an ordinary user";
  EXPECT_EQ(*outcome, "nobody's drawing");
  EXPECT_EQ(ownerOf(final), (Owner{65534, 65534, 0666}));
}

TEST(PendingOutput, TemporaryFilesAreCountedNeverRemoved) {
  const struct {
    const char* name;
    bool temporary;
  } names[] = {
      {".plan.dxf.rl-Ab3xYz", true},
      {".p.rl-000000", true},
      {".plan.dxf.rl-Ab3xY", false},    // tag too short
      {".plan.dxf.rl-Ab3xYz~", false},  // something after it
      {".plan.dxf.rl-Ab3_Yz", false},
      {"plan.dxf.rl-Ab3xYz", false},  // not hidden
      {"..rl-Ab3xYz", false},         // no name
      {".plan.dxf", false},
  };
  for (const auto& n : names) EXPECT_EQ(isTemporaryName(n.name), n.temporary) << n.name;

  ScratchFolder dir;
  writeBytes(dir.file(temporaryNameFor("a.dxf", "Ab3xYz")), "left by a killed batch");
  writeBytes(dir.file(temporaryNameFor("b.dxf", "000000")), "");
  writeBytes(dir.file(".plan.dxf.rl-Ab3xY"), "");
  writeBytes(dir.file("a.dxf"), "");
  ASSERT_EQ(::mkdir(dir.file(".c.dxf.rl-Ab3xYz").c_str(), 0700), 0);  // no file
  ASSERT_EQ(::symlink("a.dxf", dir.file(".d.dxf.rl-Ab3xYz").c_str()), 0);
  const std::vector<std::string> before = dir.entries();
  EXPECT_EQ(countTemporaryFiles(dir.path()), 2u);
  EXPECT_EQ(dir.entries(), before);
  EXPECT_EQ(countTemporaryFiles(dir.file("missing")), 0u);
}

}  // namespace
}  // namespace rl
