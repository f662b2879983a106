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

TEST(CliOutput, FailuresThrowNamingTheDxfFileNeverTheTemporaryOne) {
  QTemporaryDir dir;
  try {
    PendingDxfOutput out(local(dir.filePath("missing/plan.dxf")));
    FAIL() << "a missing folder takes no file";
  } catch (const DxfError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create " + local(dir.filePath("missing/plan.dxf")) + ": " + std::strerror(ENOENT));
  }
  // What the conversion throws while it writes the temporary file.
  PendingDxfOutput out(local(dir.filePath("plan.dxf")));
  const DxfError named =
      out.namingFinal(DxfError(DxfAction::Write, out.temporaryPath(), "No space left on device"));
  EXPECT_EQ(named.kind(), FaultKind::Dxf);
  EXPECT_EQ(std::string(named.what()),
            "Cannot write " + local(dir.filePath("plan.dxf")) + ": No space left on device");
  EXPECT_EQ(named.userText().find(".rl-"), std::string::npos) << named.userText();
  EXPECT_NE(named.userText().find(local(dir.filePath("plan.dxf"))), std::string::npos) << named.userText();
}

}  // namespace
}  // namespace rl
