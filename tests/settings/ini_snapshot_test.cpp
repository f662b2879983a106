// The settings file read once: every value as IniFile reads it from the same
// bytes (names in any letter case, the first of a repeated section or key,
// awkward names), the bytes as they were when read, and the file's problem
// named rather than read as empty.
#include "settings/ini_snapshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "settings/ini_file.h"
#include "tests/settings/test_files.h"
#include "tests/support/unprivileged.h"

namespace rl {
namespace {

using test::readBytes;
using test::ScratchDir;
using test::sjis;
using test::writeBytes;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(IniSnapshot, ReadsWhatIniFileReads) {
  ScratchDir dir;
  const QString path = dir.File(QStringLiteral("rastline2.Ini"));
  IniFile ini(path);
  ini.WriteString(U("/tmp/x]y.tif変換"), U("A"), U("1.5"));
  ini.WriteString(U("/tmp/two\nlines.tif変換"), U("B"), U("2.5"));
  ini.WriteString(U("/tmp/😀.png変換"), U("H"), U("-7"));
  writeBytes(path, readBytes(path) + "before=1\r\n[Plan.TIF" + sjis("変換") +
                       "]\r\nA=3\r\na=4\r\n C = ' 5 ' \r\n[S]\r\nK=first\r\n[s]\r\nK=second\r\nL=later\r\n"
                       "[" +
                       sjis("ソ表") + "]\r\n" + sjis("ソ") + "=" + sjis("表") + "\r\n[Last]\r\nZ=end");
  const struct {
    const char* section;
    const char* key;
  } reads[] = {
      {"/tmp/x]y.tif変換", "A"},
      {"/tmp/two\nlines.tif変換", "b"},
      {"/tmp/😀.png変換", "H"},
      {"plan.tif変換", "A"},  // letter case of the section
      {"PLAN.tif変換", "C"},
      {"S", "K"},  // the first of a repeated section
      {"s", "L"},  // only the first section of a name counts
      {"ソ表", "ソ"},
      {"Last", "Z"},  // no final line end
      {"Missing", "A"},
      {"S", "Missing"},
      {"", "before"},  // before any section: no key
  };
  const IniSnapshot snapshot(path);
  EXPECT_TRUE(snapshot.found());
  EXPECT_TRUE(snapshot.error().isEmpty());
  for (const auto& r : reads) {
    const QString section = U(r.section);
    const QString key = U(r.key);
    EXPECT_EQ(snapshot.ReadString(section, key, U("?")), ini.ReadString(section, key, U("?")))
        << r.section << " " << r.key;
    EXPECT_EQ(snapshot.ReadFloat(section, key, -1), ini.ReadFloat(section, key, -1))
        << r.section << " " << r.key;
    EXPECT_EQ(snapshot.ReadInteger(section, key, -1), ini.ReadInteger(section, key, -1))
        << r.section << " " << r.key;
  }
  EXPECT_EQ(snapshot.ReadString(U("plan.tif変換"), U("A"), U("?")), U("3"));
  EXPECT_EQ(snapshot.ReadString(U("ソ表"), U("ソ"), U("?")), U("表"));

  // Read once: a later write is not seen.
  ini.WriteString(U("S"), U("K"), U("changed"));
  EXPECT_EQ(snapshot.ReadString(U("S"), U("K"), U("?")), U("first"));
  EXPECT_EQ(IniSnapshot(path).ReadString(U("S"), U("K"), U("?")), U("changed"));
}

TEST(IniSnapshot, AMissingOrUnreadableFileReadsAsEmptyAndSaysWhy) {
  ScratchDir dir;
  const IniSnapshot missing(dir.File(QStringLiteral("missing.Ini")));
  EXPECT_FALSE(missing.found());
  EXPECT_TRUE(missing.error().isEmpty());
  EXPECT_EQ(missing.ReadString(U("S"), U("K"), U("?")), U("?"));

  const IniSnapshot folder(dir.Path());
  EXPECT_TRUE(folder.found());
  EXPECT_EQ(folder.error().toStdString(), std::strerror(EISDIR));
  EXPECT_EQ(folder.ReadString(U("S"), U("K"), U("?")), U("?"));
}

void unreadableFileBody() {
  ScratchDir dir;
  const QString path = dir.File(QStringLiteral("rastline2.Ini"));
  writeBytes(path, "[S]\r\nK=V\r\n");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
  const IniSnapshot snapshot(path);
  EXPECT_TRUE(snapshot.found());
  EXPECT_EQ(snapshot.error().toStdString(), std::strerror(EACCES));
  EXPECT_EQ(snapshot.ReadString(U("S"), U("K"), U("?")), U("?"));
}

TEST(IniSnapshot, AFileWithoutReadPermissionSaysSo) { test::runAsOrdinaryUser(unreadableFileBody); }

}  // namespace
}  // namespace rl
