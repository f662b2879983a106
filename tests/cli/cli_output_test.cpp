// The command line's pending DXF output: fileio's pending output
// (tests/fileio/pending_output_test.cpp), failing with DxfError and the same
// messages.
#include "cli/cli_output.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "dxf/dxf_error.h"
#include "tests/support/unprivileged.h"

namespace rl {
namespace {

// Runs the folder check and the pending output against real scratch folders, then compares what is
// left on disk and how failures are worded. A pending output is built from the final path, its
// temporary file is written and closed by the caller, and commit() renames it into place. The
// folder check returns its reason as text, empty on success, whereas the pending output throws
// DxfError. Expected reasons are taken from strerror.
std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Hidden entries are included because the temporary file's name starts with a dot; a leftover
// would otherwise go unnoticed.
QStringList entries(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(CliOutput, TheOutputFolderIsCreatedOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  EXPECT_EQ(prepareOutputFolder(dir.filePath("new/deeper")), QString());
  EXPECT_TRUE(QFileInfo(dir.filePath("new/deeper")).isDir());
  EXPECT_EQ(prepareOutputFolder(dir.filePath("new")), QString()) << "an existing folder";
  ASSERT_TRUE(QFile(dir.filePath("file")).open(QIODevice::WriteOnly));
  // The first path is itself a file and the next has a file as its parent; both give the same
  // reason.
  EXPECT_EQ(prepareOutputFolder(dir.filePath("file")).toStdString(), std::strerror(ENOTDIR));
  EXPECT_EQ(prepareOutputFolder(dir.filePath("file/sub")).toStdString(), std::strerror(ENOTDIR));
}

TEST(CliOutput, AnUnwritableOutputFolderSaysWhy) {
  // As an ordinary user, whom the permission bits stop (root they do not).
  const std::optional<std::string> reasons = test::runUnprivileged([] {
    QTemporaryDir dir;
    // Read and execute let the user enter the folder but create nothing in it. A failed setup is
    // returned as text, which then fails the comparison below.
    if (!dir.isValid() || !QDir().mkdir(dir.filePath("locked")) ||
        !QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner))
      return std::string("no scratch folder");
    return (prepareOutputFolder(dir.filePath("locked")) + " | " +
            prepareOutputFolder(dir.filePath("locked/new")))
        .toStdString();
  });
  ASSERT_TRUE(reasons.has_value());
  EXPECT_EQ(*reasons, std::string(std::strerror(EACCES)) + " | " + std::strerror(EACCES));
}

TEST(CliOutput, CommitPutsTheFileInPlace) {
  QTemporaryDir dir;
  const QString final = dir.filePath("plan.dxf");
  {
    PendingDxfOutput out(local(final));
    EXPECT_EQ(out.finalPath(), local(final));
    QFile temporary(QFile::decodeName(out.temporaryPath().c_str()));
    ASSERT_TRUE(temporary.open(QIODevice::WriteOnly));
    temporary.write("new drawing");
    // Closing flushes the buffered bytes, so the complete drawing is in the file before it is
    // renamed.
    temporary.close();
    out.commit();
  }
  EXPECT_EQ(read(final), "new drawing");
  EXPECT_EQ(entries(dir), QStringList{"plan.dxf"});
}

TEST(CliOutput, FailuresThrowNamingTheFile) {
  QTemporaryDir dir;
  try {
    PendingDxfOutput out(local(dir.filePath("missing/plan.dxf")));
    FAIL() << "a missing folder takes no file";
  } catch (const DxfError& e) {
    const std::string message = e.what();
    const std::string start = "Cannot create " + local(dir.filePath("missing/.plan.dxf.rl-"));
    const std::string end = std::string(": ") + std::strerror(ENOENT);
    EXPECT_TRUE(message.starts_with(start)) << message;
    EXPECT_TRUE(message.ends_with(end)) << message;
    // Exactly six characters, whose values are not fixed, stand between the prefix and the reason,
    // so only their number is checked.
    EXPECT_EQ(message.size(), start.size() + 6 + end.size()) << message;
  }
  // The final name is a folder: the rename fails and the temporary file goes.
  ASSERT_TRUE(QDir(dir.path()).mkpath("taken.dxf/inside"));
  {
    // Declared outside the try block so that the handler can still ask for the temporary path.
    PendingDxfOutput out(local(dir.filePath("taken.dxf")));
    try {
      out.commit();
      FAIL() << "a folder is not replaced by a file";
    } catch (const DxfError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot rename " + out.temporaryPath() + " to " +
                                           local(dir.filePath("taken.dxf")) + ": " + std::strerror(EISDIR));
    }
  }
  // Checked after the pending output has gone out of scope: the folder is untouched and no
  // temporary file remains.
  EXPECT_EQ(entries(dir), QStringList{"taken.dxf"});
}

}  // namespace
}  // namespace rl
