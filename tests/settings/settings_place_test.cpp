#include "settings/settings_place.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/support/unprivileged.h"

namespace rl {
namespace {

using Paths = std::map<QString, PathAccess>;

// The first flag is set in both, as the path is there; a path that is not there is a default
// PathAccess in the probe below.
constexpr PathAccess kWritable{true, true};
constexpr PathAccess kReadOnly{true, false};

const QString kProgram = QStringLiteral("/opt/rl/rastline2");
const QString kBeside = QStringLiteral("/opt/rl/rastline2.Ini");
const QString kOwn = QStringLiteral("/home/u/.config/rastline2/rastline2.Ini");

TEST(SettingsPlace, AProgramInAFolderOfItsOwnKeepsItBesideWhereThisUserCanElseInTheConfigFolder) {
  struct Case {
    const char* what;
    Paths paths;
    QString xdg;
    QString home;
    SettingsPlace expected;
  };
  const QString xdgOwn = QStringLiteral("/cfg/rastline2/rastline2.Ini");
  const Case cases[] = {
      {"a writable program folder, no file yet", {{"/opt/rl", kWritable}}, {}, "/home/u", {kBeside, {}}},
      {"a writable file in a read-only folder",
       {{"/opt/rl", kReadOnly}, {kBeside, kWritable}},
       {},
       "/home/u",
       {kBeside, {}}},
      {"a read-only file in a writable folder is copied",
       {{"/opt/rl", kWritable}, {kBeside, kReadOnly}},
       {},
       "/home/u",
       {kOwn, kBeside}},
      {"a read-only folder without a file", {{"/opt/rl", kReadOnly}}, {}, "/home/u", {kOwn, {}}},
      {"a read-only folder with a file is copied",
       {{"/opt/rl", kReadOnly}, {kBeside, kReadOnly}},
       {},
       "/home/u",
       {kOwn, kBeside}},
      {"the user's own file is kept, not copied over",
       {{"/opt/rl", kReadOnly}, {kBeside, kReadOnly}, {kOwn, kWritable}},
       {},
       "/home/u",
       {kOwn, {}}},
      {"XDG_CONFIG_HOME before HOME", {{"/opt/rl", kReadOnly}}, "/cfg", "/home/u", {xdgOwn, {}}},
      {"XDG_CONFIG_HOME with a trailing slash", {{"/opt/rl", kReadOnly}}, "/cfg/", "/home/u", {xdgOwn, {}}},
      {"a relative XDG_CONFIG_HOME counts as unset", {{"/opt/rl", kReadOnly}}, "cfg", "/home/u", {kOwn, {}}},
      {"neither variable usable: beside, as before", {{"/opt/rl", kReadOnly}}, {}, "home", {kBeside, {}}},
      {"a missing program folder", {}, {}, "/home/u", {kOwn, {}}},
  };
  for (const Case& c : cases) {
    const auto probe = [&](const QString& path) {
      const auto found = c.paths.find(path);
      return found == c.paths.end() ? PathAccess{} : found->second;
    };
    EXPECT_EQ(chooseSettingsPlace(kProgram, false, c.xdg, c.home, probe), c.expected) << c.what;
  }
}

// Root may write everywhere, an ordinary user only in their home.
TEST(SettingsPlace, AnInstalledProgramUsesTheConfigFolderWhoeverRunsIt) {
  const QString prefix = QStringLiteral("/opt/rastline2");
  struct Case {
    QString program;
    bool root;
    SettingsPlace expected;
  };
  const QString rootOwn = QStringLiteral("/root/.config/rastline2/rastline2.Ini");
  const QString built = QStringLiteral("/home/u/src/build/app/rastline2");
  const QString builtBeside = QStringLiteral("/home/u/src/build/app/rastline2.Ini");
  const Case cases[] = {
      {"/usr/bin/rastline2", false, {kOwn, {}}},
      {"/usr/bin/rastline2", true, {rootOwn, {}}},
      {"/usr/local/bin/rastline2", false, {kOwn, {}}},
      {"/usr/local/bin/rastline2", true, {rootOwn, {}}},
      {"/opt/rastline2/bin/rastline2", false, {kOwn, {}}},
      {"/opt/rastline2/bin/rastline2", true, {rootOwn, {}}},
      {"/opt/rastline2/bin/../bin/rastline2", true, {rootOwn, {}}},
      // Not inside the prefix, only beginning like it.
      {"/opt/rastline2-old/rastline2", true, {"/opt/rastline2-old/rastline2.Ini", {}}},
      {"/usrlocal/rastline2", true, {"/usrlocal/rastline2.Ini", {}}},
      {built, true, {builtBeside, {}}},
      {built, false, {builtBeside, {}}},
  };
  for (const Case& c : cases) {
    // Every program folder holds an old settings file, as root's runs left.
    const auto probe = [&](const QString& path) {
      if (path.endsWith(QStringLiteral("/.config/rastline2/rastline2.Ini"))) return PathAccess{};
      if (c.root || path.startsWith(QStringLiteral("/home/u/"))) return kWritable;
      return kReadOnly;
    };
    const QString home = c.root ? QStringLiteral("/root") : QStringLiteral("/home/u");
    const bool installed = isInstalledProgram(c.program, prefix);
    EXPECT_EQ(chooseSettingsPlace(c.program, installed, {}, home, probe), c.expected)
        << qPrintable(c.program) << (c.root ? " as root" : " as a user");
  }
}

TEST(SettingsPlace, ReadsTheFileBesideTheProgramUntilTheCopyIsMade) {
  EXPECT_EQ(SettingsPlace({kOwn, kBeside}).readFrom(), kBeside);
  EXPECT_EQ(SettingsPlace({kOwn, {}}).readFrom(), kOwn);
}

std::string readText(const std::string& path) {
  QFile file(QString::fromStdString(path));
  // The marker keeps a file that cannot be opened apart from an empty one when the texts are
  // compared.
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("(missing)");
}

void writeText(const std::string& path, const std::string& text) {
  QFile file(QString::fromStdString(path));
  // A failed ASSERT leaves only this helper; the calling function goes on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.data(), static_cast<qint64>(text.size()));
}

// A program copied into a folder this user may not write: a read-only program
// folder holding a read-only settings file, and a config folder not made yet.
void readOnlyFolderCopiesItsSettingsIntoTheUsersOwnFolder() {
  char base[] = "/tmp/rastline-place-XXXXXX";
  ASSERT_NE(::mkdtemp(base), nullptr);
  const std::string root = base;
  ASSERT_EQ(::mkdir((root + "/bin").c_str(), 0755), 0);
  writeText(root + "/bin/rastline2.Ini", "[ファイル]\r\n");
  ::chmod((root + "/bin/rastline2.Ini").c_str(), 0444);
  ::chmod((root + "/bin").c_str(), 0555);
  ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);

  const SettingsPlace place = locateSettings(QString::fromStdString(root + "/bin/rastline2"));
  EXPECT_EQ(place.file.toStdString(), root + "/config/rastline2/rastline2.Ini");
  EXPECT_EQ(place.copyFrom.toStdString(), root + "/bin/rastline2.Ini");
  EXPECT_FALSE(prepareSettings(place));
  EXPECT_EQ(readText(root + "/config/rastline2/rastline2.Ini"), "[ファイル]\r\n");
  struct stat folder {};
  ASSERT_EQ(::stat((root + "/config/rastline2").c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  // Once the user has a file of their own, it is the one used.
  EXPECT_EQ(locateSettings(QString::fromStdString(root + "/bin/rastline2")), SettingsPlace({place.file, {}}));

  ::chmod((root + "/bin").c_str(), 0755);
  std::system(("rm -rf '" + root + "'").c_str());
}

TEST(SettingsPlace, AProgramInAReadOnlyFolderCopiesItsSettingsIntoTheUsersOwnFolder) {
  test::runAsOrdinaryUser(readOnlyFolderCopiesItsSettingsIntoTheUsersOwnFolder);
}

TEST(SettingsPlace, PreparingAFileThatCannotBeReadSaysWhy) {
  char base[] = "/tmp/rastline-place-XXXXXX";
  ASSERT_NE(::mkdtemp(base), nullptr);
  const QString root = QString::fromUtf8(base);
  // A folder where the copy's source should be: it cannot be read as a file.
  const SettingsPlace place{root + QStringLiteral("/own/rastline2.Ini"), root};
  EXPECT_TRUE(prepareSettings(place));
  // A failed copy must leave nothing behind: an own file that exists is taken as the user's
  // settings and is not copied over later.
  EXPECT_FALSE(QFile::exists(place.file));
  std::system(("rm -rf '" + std::string(base) + "'").c_str());
}

}  // namespace
}  // namespace rl
