/*
 * Checks how settings text is turned into stored bytes and back. Text that CP932 and the file
 * syntax can carry stays as its CP932 bytes; other text takes a "<utf8>" form with percent
 * escapes, and blanks around a value are dropped. Most tests run a table through
 * encodeProfileText, whose answer depends on the kind of field, and through decodeProfileValue.
 * The last two feed decodeProfileValue alone, with hand-written escapes and with raw bytes over
 * the length limit.
 */
#include "settings/profile_escape.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/settings/test_files.h"

namespace rl {
namespace {

using test::sjis;

// An escaped text fits any field: printable ASCII without blanks, brackets,
// "=", quotes or ";".
void expectSafeEscape(const QByteArray& stored) {
  EXPECT_TRUE(stored.startsWith("<utf8>")) << stored.data();
  // The tag itself holds < and >, which are banned from here on, so the check starts after its six
  // bytes.
  for (const char c : stored.sliced(6)) {
    EXPECT_TRUE(c > 0x20 && c < 0x7F) << stored.data();
    EXPECT_EQ(QByteArrayView("[]=\"'; <>").indexOf(c), -1) << stored.data();
  }
}

TEST(ProfileEscape, OrdinaryTextsKeepTheirWindowsBytes) {
  struct Case {
    const char* text;
    ProfileField field;
  };
  // The trail byte of ゾ is 0x5D, the ASCII code of "]", so a byte-wise search for brackets would
  // wrongly escape "ゾ表" as a section name.
  const std::vector<Case> cases = {
      {"C:\\scan\\plan.tif変換", ProfileField::Section},
      {"/home/u/図面 1.tif座標", ProfileField::Section},
      {"入力名", ProfileField::Key},
      {"1.5", ProfileField::Value},
      {"12,34,1.5,-2", ProfileField::Value},
      {"a]b=c", ProfileField::Value},  // ] and = only matter in names
      {"\"half", ProfileField::Value},
      {"ゾ表", ProfileField::Section},
      {"%41 <utf8>", ProfileField::Value},
      {"", ProfileField::Value},
  };
  for (const Case& c : cases) {
    // Each direction is compared with the CP932 bytes, not with the other one, so an encoder and a
    // decoder that err in the same way still fail.
    EXPECT_EQ(encodeProfileText(QString::fromUtf8(c.text), c.field), sjis(c.text)) << c.text;
    EXPECT_EQ(decodeProfileValue(sjis(c.text)), QString::fromUtf8(c.text)) << c.text;
  }
}

TEST(ProfileEscape, TextsTheRawFormCannotCarryAreEscapedAndComeBack) {
  struct Case {
    QString text;
    ProfileField field;
  };
  // The last text is 2048 bytes long, one more than a raw value gives back, so it has to be
  // escaped although each of its characters is harmless.
  const std::vector<Case> cases = {
      {QString::fromUtf8("/home/u/café.tif"), ProfileField::Value},
      {QString::fromUtf8("/tmp/😀.png座標"), ProfileField::Section},
      {QString::fromUtf8("¥100"), ProfileField::Value},
      {QStringLiteral("two\nlines"), ProfileField::Value},
      {QStringLiteral("cr\r\nlf"), ProfileField::Section},
      {QStringLiteral("tab\there"), ProfileField::Key},
      {QStringLiteral(" lead"), ProfileField::Key},
      {QStringLiteral("trail "), ProfileField::Section},
      {QStringLiteral("\"quoted\""), ProfileField::Value},
      {QStringLiteral("'single'"), ProfileField::Value},
      {QStringLiteral("<utf8>plain"), ProfileField::Value},
      {QStringLiteral("<UTF8>%41"), ProfileField::Section},
      {QStringLiteral("x]y.tif変換"), ProfileField::Section},
      {QStringLiteral("k=v"), ProfileField::Key},
      {QStringLiteral("[k]"), ProfileField::Key},
      {QStringLiteral("100% [sure]; \"ok\""), ProfileField::Section},
      {QString(2048, QLatin1Char('x')), ProfileField::Value},
  };
  for (const Case& c : cases) {
    const QByteArray stored = encodeProfileText(c.text, c.field);
    expectSafeEscape(stored);
    EXPECT_EQ(decodeProfileValue(stored), c.text) << stored.data();
  }
}

// Every reader drops the blanks around a value, so they are left out rather
// than escaped; names keep theirs through the escaped form.
TEST(ProfileEscape, BlanksAroundAValueAreLeftOut) {
  struct Case {
    const char* text;
    ProfileField field;
    QByteArray stored;
  };
  // The blanks go before the quotes are looked at: " \"40\"" first becomes "\"40\"", and since a
  // reader would drop that pair of quotes, the result is escaped as %2240%22.
  const std::vector<Case> cases = {
      {" lead", ProfileField::Value, "lead"},
      {"100,200,35.5,40 ", ProfileField::Value, "100,200,35.5,40"},
      {"\t 40 \t", ProfileField::Value, "40"},
      {"  ", ProfileField::Value, ""},
      {" 図面 1.tif ", ProfileField::Value, sjis("図面 1.tif")},
      {" \"40\"", ProfileField::Value, "<utf8>%2240%22"},
      {"trail ", ProfileField::Key, "<utf8>trail%20"},
      {" lead", ProfileField::Section, "<utf8>%20lead"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(encodeProfileText(QString::fromUtf8(c.text), c.field), c.stored) << c.text;
}

TEST(ProfileEscape, HandEditedEscapesReadInEitherCaseOrAsTheyStand) {
  // C3 A9 are the two UTF-8 bytes of é. Alone, C3 is an unfinished sequence, which is why "%C3"
  // below stays plain text.
  EXPECT_EQ(decodeProfileValue("<UTF8>caf%c3%a9"), QString::fromUtf8("café"));
  // Not a valid escaped form: read as plain text.
  for (const char* stored : {"<utf8>%G1", "<utf8>%C3", "<utf8>50%", "<utf8>a b", "<utf8>%FF"})
    EXPECT_EQ(decodeProfileValue(stored), QString::fromLatin1(stored)) << stored;
}

TEST(ProfileEscape, RawValuesAreReadUpTo2047Bytes) {
  const QByteArray longAscii(3000, 'x');
  EXPECT_EQ(decodeProfileValue(longAscii), QString(kMaxValueBytes, QLatin1Char('x')));
  // "ア" is two bytes: 2047 would split the 1024th, so 1023 are read.
  const QByteArray longKana = sjis("ア").repeated(1500);
  EXPECT_EQ(decodeProfileValue(longKana), QString::fromUtf8("ア").repeated(1023));
}

}  // namespace
}  // namespace rl
