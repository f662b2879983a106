/*
 * Checks reading and rewriting a single value in an ini-style text held as raw CP932 bytes.
 * findProfileValue gives the value or nothing, and setProfileValue gives back a whole new text, so
 * no files are needed here. Two tables cover the line syntax, and the two tests after them cover
 * names that differ in letter case and bytes that are not valid CP932.
 */
#include "settings/profile_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/settings/test_files.h"

namespace rl {
namespace {

using test::sjis;

// A value of std::nullopt means the key must not be found. That differs from an empty value: "A="
// is found and gives an empty string.
struct FindCase {
  const char* what;
  QByteArray text;
  QByteArray section;
  QByteArray key;
  std::optional<QByteArray> value;
};

TEST(ProfileText, FindsValuesAsWindowsReadsThem) {
  const QByteArray file = sjis("ファイル");
  // The same bytes with the ASCII trail bytes 74 (t) and 43 (C) case-swapped:
  // different katakana, so a different section.
  QByteArray fileByteFolded = file;
  // ファイル is four characters of two bytes, so index 1 is the trail byte of the first and index 5
  // that of the third.
  fileByteFolded[1] = 0x54;
  fileByteFolded[5] = 0x63;
  // Only the first section of a name is searched, even when a later one of the same name holds the
  // key. A "[T" without its closing bracket opens nothing, so A=1 below it still belongs to S. The
  // last row gives its length, 13, because a bare literal would be cut at the first NUL.
  const std::vector<FindCase> cases = {
      {"plain", "[S]\nA=1\n", "S", "A", "1"},
      {"names ignore letter case", "[Sect]\nKey=1\n", "sECT", "KEY", "1"},
      {"full-width letters ignore case too", sjis("[ＡＢ]\nｋ=1\n"), sjis("ａｂ"), sjis("Ｋ"), "1"},
      {"CP932 name matches itself", "[" + file + "]\nA=2\n", file, "A", "2"},
      {"byte-wise case fold is another name", "[" + fileByteFolded + "]\nA=2\n", file, "A", std::nullopt},
      {"trail byte ] inside a section name", sjis("[ゾ表変換]\nA=3\n"), sjis("ゾ表変換"), "A", "3"},
      {"blanks around names and values", "  [ S ] trailing words\n\t A \t=  x y \t\n", "S", "A", "x y"},
      {"double quotes are dropped", "[S]\nA=  \"  q \"  \n", "S", "A", "  q "},
      {"single quotes are dropped", "[S]\nA='q'\n", "S", "A", "q"},
      {"unpaired quotes stay", "[S]\nA=\"q'\n", "S", "A", "\"q'"},
      {"a lone quote stays", "[S]\nA=\"\n", "S", "A", "\""},
      {"value keeps later equals signs", "[S]\nA==b=c\n", "S", "A", "=b=c"},
      {"empty value is not missing", "[S]\nA=\n", "S", "A", ""},
      {"CR LF line", "[S]\r\nA=1\r\n", "S", "A", "1"},
      {"no final newline", "[S]\nA=1", "S", "A", "1"},
      {"first of two keys", "[S]\nA=1\na=2\n", "S", "A", "1"},
      {"first of two sections", "[S]\nB=1\n[s]\nA=2\n", "S", "A", std::nullopt},
      {"key of another section", "[T]\nA=1\n[S]\nB=2\n", "S", "A", std::nullopt},
      {"lines before any section", "A=1\n[S]\n", "S", "A", std::nullopt},
      {"comment is no key", "[S]\n;A=1\n", "S", "A", std::nullopt},
      {"broken section line keeps the section open", "[S]\n[T\nA=1\n", "S", "A", "1"},
      {"missing section", "[T]\nA=1\n", "S", "A", std::nullopt},
      {"empty text", "", "S", "A", std::nullopt},
      {"NUL bytes in other lines", QByteArray("[S]\nB=\0\0\nA=1\n", 13), "S", "A", "1"},
  };
  for (const FindCase& c : cases) EXPECT_EQ(findProfileValue(c.text, c.section, c.key), c.value) << c.what;
}

// Both texts are compared whole, so a change to a byte outside the intended line fails the case.
struct SetCase {
  const char* what;
  QByteArray before;
  QByteArray section;
  QByteArray key;
  QByteArray value;
  QByteArray after;
};

TEST(ProfileText, WritesTouchOnlyTheLineOfTheKey) {
  // A replaced line takes the caller's spelling of the key and loses everything after the old
  // equals sign: "B = old ; note" becomes "b=new". A new section uses the more frequent line end:
  // one CR LF against two LF gives LF, one against one gives CR LF. A text whose last line was
  // unterminated ends unterminated again.
  const std::vector<SetCase> cases = {
      {"replace in place, keeping its line end and the lines around it",
       "; head\n[S]\nA=1\r\nB = old ; note\nC=3\n", "s", "b", "new", "; head\n[S]\nA=1\r\nb=new\nC=3\n"},
      {"replace in a CR LF file", "[S]\r\nA=1\r\n[T]\r\nA=2\r\n", "T", "A", "9",
       "[S]\r\nA=1\r\n[T]\r\nA=9\r\n"},
      {"replace the last line without final newline", "[S]\nA=1", "S", "A", "22", "[S]\nA=22"},
      {"append after the last key, before blank lines and comments", "[S]\nA=1\n; about T\n\n[T]\nX=1\n", "S",
       "B", "2", "[S]\nA=1\nB=2\n; about T\n\n[T]\nX=1\n"},
      {"append after comments between keys", "[S]\nA=1\n;c\nB=2\n\n", "S", "C", "3",
       "[S]\nA=1\n;c\nB=2\nC=3\n\n"},
      {"append to a section without keys", "[S]\n\n[T]\n", "S", "A", "1", "[S]\nA=1\n\n[T]\n"},
      {"append to the last section", "[S]\r\nA=1\r\n", "S", "B", "2", "[S]\r\nA=1\r\nB=2\r\n"},
      {"append after an unterminated last line", "[S]\nA=1", "S", "B", "2", "[S]\nA=1\nB=2"},
      {"append to the first of two sections", "[S]\nA=1\n[s]\nB=1\n", "S", "B", "2",
       "[S]\nA=1\nB=2\n[s]\nB=1\n"},
      {"new section at the end", "[S]\nA=1\n\n", "T", "A", "1", "[S]\nA=1\n\n[T]\nA=1\n"},
      {"new section after an unterminated line", "[S]\nA=1", "T", "A", "1", "[S]\nA=1\n[T]\nA=1"},
      {"new file is CR LF", "", "S", "A", "1", "[S]\r\nA=1\r\n"},
      {"text without line ends gets CR LF", "junk", "S", "A", "1", "junk\r\n[S]\r\nA=1"},
      {"prevailing line end: LF", "[S]\r\nA=1\nB=2\n", "T", "A", "1", "[S]\r\nA=1\nB=2\n[T]\nA=1\n"},
      {"prevailing line end: tie goes to CR LF", "[S]\r\nA=1\n", "T", "A", "1", "[S]\r\nA=1\n[T]\r\nA=1\r\n"},
      {"keys before any section are no keys of it", "A=1\n", "S", "A", "2", "A=1\n[S]\nA=2\n"},
  };
  for (const SetCase& c : cases) {
    EXPECT_EQ(setProfileValue(c.before, c.section, c.key, c.value), c.after) << c.what;
    // Reading the expected text back checks the table itself: the new line has to stand where a
    // reader finds it, for example in the first of two sections with the same name.
    EXPECT_EQ(findProfileValue(c.after, c.section, c.key), c.value) << c.what;
  }
}

TEST(ProfileText, CaseInsensitiveMatchOfCp932NamesWhenWriting) {
  const QByteArray before = sjis("[c:\\SCAN\\Plan.TIF変換]\r\nａ=1\r\n");
  const QByteArray after = setProfileValue(before, sjis("C:\\scan\\plan.tif変換"), sjis("Ａ"), "2");
  // The section line is only matched, so it keeps its own letter case, while the key line is
  // written anew with the caller's Ａ.
  EXPECT_EQ(after, sjis("[c:\\SCAN\\Plan.TIF変換]\r\nＡ=2\r\n"));
}

TEST(ProfileText, BrokenBytesNeverMatchAndStayAsTheyAre) {
  // Invalid CP932 in a section name and in a value of another key.
  const QByteArray before("[\x81\xFF]\nA=\xFD\xFE\n[S]\nA=\x83\n");
  // 0x83 is a lead byte with no trail byte after it, and it comes back as that one byte, neither
  // dropped nor replaced.
  EXPECT_EQ(findProfileValue(before, "S", "A"), QByteArray("\x83"));
  // Decoding with "?" for bad bytes could make the broken first section answer to this name.
  EXPECT_EQ(findProfileValue(before, "?", "A"), std::nullopt);
  const QByteArray after = setProfileValue(before, "S", "B", "2");
  // S is the last section, so the new line lands at the very end and all earlier bytes, broken
  // ones included, can be compared as they were.
  EXPECT_EQ(after, before + "B=2\n");
}

}  // namespace
}  // namespace rl
