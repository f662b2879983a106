/*
 * Exercises IniFile on real files in scratch folders: values go in through its setters and are
 * checked both as raw bytes on disk and through its getters. The byte checks pin the stored form
 * (CP932 text, line ends, quotes, the escaped <utf8> form), and the getter checks pin what a
 * caller receives, including the default for a missing or unusable value. Bytes are compared right
 * after a setter returns, so a change has to be on disk by then. The later tests turn to trouble:
 * a write that cannot be done throws SettingsError, and damaged or overlong content still gives
 * usable reads.
 */
#include "settings/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "tests/settings/test_files.h"
#include "tests/support/unprivileged.h"

namespace rl {
namespace {

using test::readBytes;
using test::ScratchDir;
using test::sjis;
using test::writeBytes;

// Stops at the first NUL, so texts with embedded NULs cannot be built through it.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

TEST(IniFile, MissingFileGivesDefaults) {
  ScratchDir dir;
  const IniFile ini(dir.File(QStringLiteral("rastline2.Ini")));
  EXPECT_EQ(ini.ReadString(U("ファイル"), U("入力名"), QString()), QString());
  EXPECT_EQ(ini.ReadFloat(U("変換"), QStringLiteral("A"), 1.0), 1.0);
  EXPECT_FALSE(ini.ReadBool(U("変換"), U("座標補正"), false));
  EXPECT_EQ(ini.ReadInteger(U("座標"), U("数"), 0), 0);
  // Reading must not create the file as a side effect, so the folder is still empty after four
  // reads.
  EXPECT_TRUE(dir.entries().isEmpty());
}

TEST(IniFile, WritesTheNamesInWindowsBytesWithCrLf) {
  ScratchDir dir;
  IniFile ini(dir.File(QStringLiteral("rastline2.Ini")));
  ini.WriteString(U("ファイル"), U("入力名"), U("C:\\scan\\plan.tif"));
  ini.WriteString(U("ファイル"), U("出力名"), U("C:\\scan\\plan.dxf"));
  // The section name is the image path with a suffix joined on, so backslashes and the colon of a
  // path have to survive inside the brackets.
  ini.WriteFloat(U("C:\\scan\\plan.tif変換"), QStringLiteral("A"), 0.00001);
  ini.WriteBool(U("C:\\scan\\plan.tif変換"), U("座標補正"), true);
  ini.WriteString(U("C:\\scan\\plan.tif座標"), U("数"), QStringLiteral("1"));
  ini.WriteString(U("C:\\scan\\plan.tif座標"), QStringLiteral("1"), QStringLiteral("12,34,1.5,-2"));
  // Sections and keys appear in the order of the calls, and a file that did not exist before gets
  // CRLF line ends.
  EXPECT_EQ(readBytes(ini.Path()), sjis("[ファイル]\r\n"
                                        "入力名=C:\\scan\\plan.tif\r\n"
                                        "出力名=C:\\scan\\plan.dxf\r\n"
                                        "[C:\\scan\\plan.tif変換]\r\n"
                                        "A=1E-5\r\n"
                                        "座標補正=1\r\n"
                                        "[C:\\scan\\plan.tif座標]\r\n"
                                        "数=1\r\n"
                                        "1=12,34,1.5,-2\r\n"));
  // Section and key are both looked up without regard to letter case, and 1E-5 as stored parses
  // back to the same double.
  EXPECT_EQ(ini.ReadFloat(U("c:\\SCAN\\plan.TIF変換"), QStringLiteral("a"), 0), 1e-5);
}

// Edits a hand-made file with mixed line ends, a control byte, comments and no final line end, to
// pin that a write touches only the line it replaces or adds.
TEST(IniFile, ForeignLinesStayByteForByte) {
  ScratchDir dir;
  const QString path = dir.File(QStringLiteral("rastline2.Ini"));
  const QByteArray before = sjis(
      "; 手で書いた注釈\n"
      "[ファイル]\n"
      "入力名 = \"old.tif\"\n"
      "其他=keep  \n"
      "\n"
      "[Other]\r\n"
      "x=\x01\n"
      "[old.tif変換]\n"
      "A=2\n"
      "B=abc\n"
      "; end");
  writeBytes(path, before);
  IniFile ini(path);
  ini.WriteString(U("ファイル"), U("入力名"), U("new.tif"));
  ini.WriteString(U("ファイル"), U("出力名"), U("new.dxf"));
  // Section and key differ in letter case from the file. The header keeps its old spelling, while
  // the replaced line takes the key as the caller spelled it, so A=2 becomes a=0.5.
  ini.WriteFloat(U("OLD.TIF変換"), QStringLiteral("a"), 0.5);
  ini.WriteBool(U("old.tif変換"), U("座標補正"), false);
  ini.WriteString(U("new.tif座標"), U("数"), QStringLiteral("0"));
  // A new key goes right after the last key line of its section, ahead of a blank line or trailing
  // comment. New lines end in LF here although one line has CRLF. The old last line gains a line
  // end when a section follows it, and the new last line again has none.
  EXPECT_EQ(readBytes(path), sjis("; 手で書いた注釈\n"
                                  "[ファイル]\n"
                                  "入力名=new.tif\n"
                                  "其他=keep  \n"
                                  "出力名=new.dxf\n"
                                  "\n"
                                  "[Other]\r\n"
                                  "x=\x01\n"
                                  "[old.tif変換]\n"
                                  "a=0.5\n"
                                  "B=abc\n"
                                  "座標補正=0\n"
                                  "; end\n"
                                  "[new.tif座標]\n"
                                  "数=0"));
  // The text abc is no number, so the float read gives the default 7, while the string read below
  // still returns it.
  EXPECT_EQ(ini.ReadFloat(U("old.tif変換"), QStringLiteral("B"), 7), 7);
  EXPECT_EQ(ini.ReadString(U("old.tif変換"), QStringLiteral("B"), QString()), QStringLiteral("abc"));
}

// Image names that Linux allows and the raw INI form cannot carry: written as
// value and as part of both section names, they come back exactly and touch
// nothing else; as values, without the blanks around them, which are no part
// of a value.
TEST(IniFile, AwkwardImageNamesComeBackExactly) {
  const std::vector<QString> names = {
      U("/home/u/café.tif"),
      U("/tmp/😀.png"),
      U("/tmp/two\nlines.tif"),
      U("/tmp/cr\r\nlf.tif"),
      U("/tmp/x]y.tif"),
      U("/tmp/[x].tif"),
      U(" lead.tif"),
      U("trail.tif "),
      U("\"quoted.tif\""),
      U("'single.tif'"),
      U("<utf8>plan.tif"),
      U("<UTF8>%41.tif"),
      U("/tmp/a=b;c.tif"),
      U("/tmp/¥100.tif"),
      U("/tmp/ゾ表～①髙.tif"),
      U("tab\tname.tif"),
      U("/tmp/100%.tif"),
      U(""),
      U("/tmp/\xEF\xBF\xBD.tif"),
  };
  // Lists only the texts that come back changed; the lookups below fall back to the text itself.
  // "trail.tif ,1,2,3" needs no entry, because its blank lies inside the value and is kept.
  const QHash<QString, QString> valueRead = {{U(" lead.tif"), U("lead.tif")},
                                             {U(" lead.tif,1,2,3"), U("lead.tif,1,2,3")},
                                             {U("trail.tif "), U("trail.tif")}};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    ScratchDir dir;
    const QString path = dir.File(QStringLiteral("rastline2.Ini"));
    // An unrelated section placed first, to show that no name can break out of its own line and
    // damage what was there before.
    const QByteArray guard = "[Guard]\r\nK=V\r\n";
    writeBytes(path, guard);
    IniFile ini(path);
    ini.WriteString(U("ファイル"), U("入力名"), name);
    ini.WriteFloat(name + U("変換"), QStringLiteral("A"), 2.5);
    ini.WriteString(name + U("座標"), QStringLiteral("1"), name + U(",1,2,3"));

    const QByteArray bytes = readBytes(path);
    EXPECT_TRUE(bytes.startsWith(guard));
    // Three sections of a header and one key each make 6 lines on top of the guard's 2. A line
    // break from a name such as "two\nlines" would push the count past 8 if it were stored raw;
    // the CR count below does the same for "cr\r\nlf".
    EXPECT_EQ(bytes.count('\n'), 2 + 6);  // guard, then three sections of one key
    EXPECT_EQ(bytes.count('\r'), 2 + 6);
    EXPECT_EQ(ini.ReadString(U("ファイル"), U("入力名"), U("?")), valueRead.value(name, name));
    EXPECT_EQ(ini.ReadFloat(name + U("変換"), QStringLiteral("A"), 0), 2.5);
    EXPECT_EQ(ini.ReadString(name + U("座標"), QStringLiteral("1"), U("?")),
              valueRead.value(name + U(",1,2,3"), name + U(",1,2,3")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Guard"), QStringLiteral("K"), U("?")), U("V"));

    // Writing again replaces in place.
    ini.WriteFloat(name + U("変換"), QStringLiteral("A"), 3);
    EXPECT_EQ(ini.ReadFloat(name + U("変換"), QStringLiteral("A"), 0), 3);
    // Still 8 lines: a section name that failed to match itself would have added a second header
    // and key, giving 10.
    EXPECT_EQ(readBytes(path).count('\n'), 8);
  }
}

// One file holds good and bad forms for each kind. The defaults 7 and 5 differ from the numbers
// stored under the float and integer keys tested, so a fallback cannot be mistaken for a
// successful read.
TEST(IniFile, ValueFormsReadAsTheirKindsOrGiveTheDefault) {
  ScratchDir dir;
  const QString path = dir.File(QStringLiteral("rastline2.Ini"));
  writeBytes(path,
             "[S]\nF1=1E-5\nF2= 0.3 \nF3=abc\nF4=\nF5=1e400\nF6=1,5\nF7=\"2.5\"\n"
             "B1=2\nB2=yes\nB3=0\nB4=\nB5=$10\n"
             "I1=$10\nI2=0x1F\nI3=99999999999\nI4=-3\nI5=1.0\n");
  const IniFile ini(path);
  const QString s = QStringLiteral("S");
  struct FloatCase {
    const char* key;
    double value;
  };
  // Only the first element names its type; the element type of the list is deduced from it, since
  // bare braces carry none. Blanks and a pair of quotes around a number are dropped, while an
  // empty text, a decimal comma and the out-of-range 1e400 give the default.
  for (const FloatCase& c : {FloatCase{"F1", 1e-5},
                             {"F2", 0.3},
                             {"F3", 7},
                             {"F4", 7},
                             {"F5", 7},
                             {"F6", 7},
                             {"F7", 2.5},
                             {"missing", 7}})
    EXPECT_EQ(ini.ReadFloat(s, U(c.key), 7), c.value) << c.key;
  struct BoolCase {
    const char* key;
    bool def;
    bool value;
  };
  // A bool is read as an integer and is true when not zero: 2 and $10 (16) are true, 0 is false.
  // B2 is tried with both defaults to show that "yes" gives whichever default was passed, not a
  // fixed answer.
  for (const BoolCase& c : {BoolCase{"B1", false, true},
                            {"B2", false, false},
                            {"B2", true, true},
                            {"B3", true, false},
                            {"B4", true, true},
                            {"B5", false, true},
                            {"missing", true, true}})
    EXPECT_EQ(ini.ReadBool(s, U(c.key), c.def), c.value) << c.key;
  struct IntCase {
    const char* key;
    std::int32_t value;
  };
  // Both $ and 0x introduce hex, so $10 is 16 and 0x1F is 31. 99999999999 does not fit 32 bits and
  // gives the default rather than a wrapped or clamped number; 1.0 is refused as an integer.
  for (const IntCase& c : {IntCase{"I1", 16}, {"I2", 31}, {"I3", 5}, {"I4", -3}, {"I5", 5}, {"missing", 5}})
    EXPECT_EQ(ini.ReadInteger(s, U(c.key), 5), c.value) << c.key;
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("F3"), QString()), QStringLiteral("abc"));
  // For strings a key with an empty value counts as present, so the result is empty and not "def".
  // The same F4 read as a float above gives the default.
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("F4"), QStringLiteral("def")), QString());
}

TEST(IniFile, NumbersWrittenAreReadBack) {
  ScratchDir dir;
  IniFile ini(dir.File(QStringLiteral("rastline2.Ini")));
  const QString s = QStringLiteral("S");
  struct Case {
    double value;
    const char* text;
    double readBack;
  };
  // Storing keeps 15 significant digits, so what is read back can differ from what was written:
  // 0.1 + 0.2 is 0.30000000000000004 as a double, is stored as 0.3 and reads as exactly 0.3.
  for (const Case& c : {Case{0.00001, "1E-5", 1e-5},
                        {1.5, "1.5", 1.5},
                        {0.1 + 0.2, "0.3", 0.3},
                        {1.0 / 3.0, "0.333333333333333", 0.333333333333333}}) {
    ini.WriteFloat(s, QStringLiteral("A"), c.value);
    EXPECT_EQ(ini.ReadString(s, QStringLiteral("A"), QString()), U(c.text));
    EXPECT_EQ(ini.ReadFloat(s, QStringLiteral("A"), 0), c.readBack);
  }
  ini.WriteBool(s, QStringLiteral("B"), true);
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("B"), QString()), QStringLiteral("1"));
  ini.WriteBool(s, QStringLiteral("B"), false);
  EXPECT_EQ(ini.ReadString(s, QStringLiteral("B"), QString()), QStringLiteral("0"));
}

// Blanks around a value are no part of it: they are left out, and the rest
// is stored as Windows would store it; only what truly needs the escaped form
// gets it.
TEST(IniFile, BlanksAroundAValueAreLeftOut) {
  struct Case {
    QString value;
    QByteArray line;  // as stored
    QString read;
  };
  // The escaped form is used where the raw line would not read back: é has no CP932 code and
  // becomes its UTF-8 bytes %C3%A9, outer quotes would be stripped on reading, and an inner tab
  // becomes %09. Inner blanks and quotes that do not enclose the whole value stay raw.
  const std::vector<Case> cases = {
      {U("100,200,35.5,40 "), "1=100,200,35.5,40", U("100,200,35.5,40")},
      {U(" \t12,34\t "), "1=12,34", U("12,34")},
      {U("10, 20,30,40"), "1=10, 20,30,40", U("10, 20,30,40")},
      {U("   "), "1=", U("")},
      {U("1,2,\"3\",4 "), "1=1,2,\"3\",4", U("1,2,\"3\",4")},
      {U(" 1,2,café,4 "), "1=<utf8>1,2,caf%C3%A9,4", U("1,2,café,4")},
      {U(" \"quoted\" "), "1=<utf8>%22quoted%22", U("\"quoted\"")},
      {U("1,2,\t3,4 "), "1=<utf8>1,2,%093,4", U("1,2,\t3,4")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    ScratchDir dir;
    IniFile ini(dir.File(QStringLiteral("rastline2.Ini")));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("1"), c.value);
    // Compares the whole file, so an escaped form used without need fails here even though the
    // value would read back correctly.
    EXPECT_EQ(readBytes(ini.Path()), "[S]\r\n" + c.line + "\r\n");
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("1"), U("?")), c.read);
  }
}

// The numbered keys are found in one pass, as ReadString would find each.
TEST(IniFile, NumberedValuesAreThoseReadStringFinds) {
  ScratchDir dir;
  const QString path = dir.File(QStringLiteral("rastline2.Ini"));
  // Holds near misses on purpose: 01 and +3 are not the plain decimal spellings of 1 and 3, the
  // second 2 comes too late, 2147483648 is beyond 32 bits, and 8 stands in a repeat of a section
  // already seen.
  writeBytes(path,
             "[P]\n2=two\n01=zero-one\n+3=plus\n 4 = four \n2=again\n5=\"five\"\nx=y\n"
             "2147483647=max\n2147483648=over\n6=six\n"
             "[Q]\n7=other\n[p]\n8=repeated section\n");
  const IniFile ini(path);
  // Built key by key through ReadString and checked against literal values first, so the
  // comparison with readNumberedValues rests on a known result.
  std::map<std::int32_t, QString> expected;
  for (std::int32_t i : {1, 2, 3, 4, 5, 6, 7, 8, 2147483647}) {
    const QString value = ini.ReadString(QStringLiteral("P"), QString::number(i), U("<missing>"));
    if (value != U("<missing>")) expected.emplace(i, value);
  }
  EXPECT_EQ(expected,
            (std::map<std::int32_t, QString>{
                {2, U("two")}, {4, U("four")}, {5, U("five")}, {6, U("six")}, {2147483647, U("max")}}));
  // The section name matches in either letter case, and the limit is the largest 32-bit integer,
  // which is itself a key to be returned.
  EXPECT_EQ(ini.readNumberedValues(QStringLiteral("p"), 2147483647), expected);
  expected.erase(2147483647);
  expected.erase(6);
  // The limit is inclusive: with 5 the keys 2, 4 and 5 remain, while 6 and 2147483647 are left
  // out.
  EXPECT_EQ(ini.readNumberedValues(QStringLiteral("P"), 5), expected);
  EXPECT_TRUE(ini.readNumberedValues(QStringLiteral("P"), 0).empty());
  EXPECT_TRUE(ini.readNumberedValues(QStringLiteral("none"), 10).empty());
}

TEST(IniFile, AFailedWriteThrowsWithThePathAndChangesNothing) {
  ScratchDir dir;
  const QString file = dir.File(QStringLiteral("plain"));
  writeBytes(file, "[S]\nA=1\n");
  // Paths that fail for any user: below a regular file, in /proc, and a
  // folder or FIFO where the file should be.
  const QString fifo = dir.File(QStringLiteral("fifo.Ini"));
  // A blocking open of a FIFO with no process at the other end would hang, so this case also shows
  // that the write gives up instead of waiting.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString folder = dir.File(QStringLiteral("folder.Ini"));
  ASSERT_TRUE(QDir().mkdir(folder));
  const struct {
    QString path;
    std::string reason;  // empty: in the kernel's words
  } cases[] = {
      {file + QStringLiteral("/rastline2.Ini"), std::generic_category().message(ENOTDIR)},
      {QStringLiteral("/proc/rastline2.Ini"), {}},
      {fifo, "Not a regular file"},
      {folder, std::generic_category().message(EISDIR)},
  };
  for (const auto& [path, reason] : cases) {
    IniFile ini(path);
    try {
      ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2"));
      // Reached only when the write did not throw.
      ADD_FAILURE() << path.toStdString();
    } catch (const SettingsError& e) {
      const std::string said = e.what();
      // The message is this prefix with the full path and then a reason. The reason must not be
      // empty, and its wording is compared only where the table gives one.
      const std::string start = "Unable to write to " + path.toStdString() + ": ";
      EXPECT_EQ(said.substr(0, start.size()), start);
      EXPECT_GT(said.size(), start.size());
      if (!reason.empty()) {
        EXPECT_EQ(said.substr(start.size()), reason);
      }
    }
    EXPECT_THROW(ini.WriteFloat(QStringLiteral("S"), QStringLiteral("A"), 1), SettingsError);
    EXPECT_THROW(ini.WriteBool(QStringLiteral("S"), QStringLiteral("A"), true), SettingsError);
  }
  EXPECT_EQ(readBytes(file), "[S]\nA=1\n");
  // The exact listing also catches a temporary file left behind by a failed write.
  EXPECT_EQ(dir.entries(),
            (QStringList{QStringLiteral("fifo.Ini"), QStringLiteral("folder.Ini"), QStringLiteral("plain")}));
}

void readOnlyFileOrFolderBody() {
  ScratchDir dir;
  const QString path = dir.File(QStringLiteral("rastline2.Ini"));
  writeBytes(path, "[S]\nA=1\n");
  IniFile ini(path);
  QFile::setPermissions(path, QFileDevice::ReadOwner);
  // The folder is still writable here, so swapping in a new file would succeed; a read-only file
  // has to be respected all the same.
  EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2")), SettingsError);
  QFile::setPermissions(path, QFileDevice::WriteOwner);  // exists, cannot be read: never overwritten
  EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2")), SettingsError);
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // A new file cannot be made in the folder; the writable file is written in place.
  IniFile fresh(dir.File(QStringLiteral("fresh.Ini")));
  EXPECT_THROW(fresh.WriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("2")),
               SettingsError);
  ini.WriteString(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("2"));
  // Gives the folder its write permission back before the scratch folder goes out of scope, since
  // entries cannot be removed from a folder without it.
  QFile::setPermissions(dir.Path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // A is still 1, so neither refused write left a trace, and B=2 follows the LF line ends of the
  // file.
  EXPECT_EQ(readBytes(path), "[S]\nA=1\nB=2\n");
  EXPECT_EQ(dir.entries(), QStringList{QStringLiteral("rastline2.Ini")});
}

// Permission bits do not hold back root, so as root the expected errors would not occur; hence the
// body runs through runAsOrdinaryUser.
TEST(IniFile, ReadOnlyFileOrFolderIsAWriteError) { test::runAsOrdinaryUser(readOnlyFileOrFolderBody); }

// The fixed seed yields the same bytes on each run, so a failure can be repeated. The array may
// start uninitialized because the loop fills every byte.
QByteArray randomBytes(qsizetype size, quint32 seed) {
  QRandomGenerator random(seed);
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& c : bytes) c = static_cast<char>(random.bounded(256));
  return bytes;
}

// A damaged file never stops the program: unreadable parts give defaults, and
// a write keeps every byte of it.
TEST(IniFile, DamagedFilesGiveDefaultsAndSurviveAWrite) {
  struct Case {
    const char* what;
    // A function rather than the bytes themselves, so the 50 MB input is built only when its case
    // runs.
    std::function<QByteArray()> make;
  };
  // The NUL case passes its length of 13, because a literal given without one would be cut at the
  // first NUL.
  const std::vector<Case> cases = {
      {"binary garbage", [] { return randomBytes(1 << 16, 7); }},
      {"invalid CP932", [] { return QByteArray("[\x81]\n\x81=\xFF\xFD\n[S]\n\x83"); }},
      {"NUL bytes", [] { return QByteArray("[S\0]\nA\0=1\n\0\0\0", 13); }},
      {"50 MB of key lines",
       [] {
         QByteArray big("[Big]\r\n");
         const QByteArray line = "key=0123456789012345678901234567890123456789012345678901234567890\r\n";
         big.reserve(50 << 20);
         while (big.size() < (50 << 20)) big += line;
         return big;
       }},
      {"a 100,000-byte line",
       [] { return "[S]\nB=" + QByteArray(100'000, 'x') + "\n" + QByteArray(100'000, '['); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const QString path = dir.File(QStringLiteral("rastline2.Ini"));
    const QByteArray before = c.make();
    writeBytes(path, before);
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("T"), QStringLiteral("A"), 1), 1);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("A"), 4), 4);
    ini.WriteString(QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("1.5"));
    const QByteArray after = readBytes(path);
    EXPECT_TRUE(after.startsWith(before));
    // The most that may be added is "[T]", "A=1.5" and two CRLFs, 12 bytes. A file without a final
    // line end also needs one before the header but then gets none at the end, which is 12 again;
    // with LF it is less.
    EXPECT_LE(after.size() - before.size(), 12);
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("T"), QStringLiteral("A"), 1), 1.5);
  }
}

TEST(IniFile, LongValuesAreReadUpTo2047Bytes) {
  ScratchDir dir;
  const QString path = dir.File(QStringLiteral("rastline2.Ini"));
  // ア takes two bytes in CP932, so B measures the limit in bytes rather than characters, and it
  // also has to be found after the overlong line of A.
  writeBytes(path, "[S]\nA=" + QByteArray(100'000, 'x') + "\nB=" + sjis("ア").repeated(50'000) + "\n");
  const IniFile ini(path);
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("A"), QString()),
            QString(2047, QLatin1Char('x')));
  // 1023 characters fill 2046 bytes; byte 2047 would be half of the next character, which is
  // dropped rather than returned damaged.
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("B"), QString()), U("ア").repeated(1023));
}

}  // namespace
}  // namespace rl
