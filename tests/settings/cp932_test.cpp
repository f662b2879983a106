#include "settings/cp932.h"

#include <gtest/gtest.h>

#include <vector>

namespace rl {
namespace {

QByteArray hex(std::initializer_list<int> bytes) {
  QByteArray out;
  for (const int b : bytes) out += static_cast<char>(b);
  return out;
}

TEST(Cp932, NamesOfTheFileHaveTheirWindowsBytes) {
  struct Case {
    const char* text;
    QByteArray bytes;
  };
  const std::vector<Case> cases = {
      {"ファイル", hex({0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B})},
      {"入力名", hex({0x93, 0xFC, 0x97, 0xCD, 0x96, 0xBC})},
      {"出力名", hex({0x8F, 0x6F, 0x97, 0xCD, 0x96, 0xBC})},
      {"変換", hex({0x95, 0xCF, 0x8A, 0xB7})},
      {"座標", hex({0x8D, 0xC0, 0x95, 0x57})},
      {"座標補正", hex({0x8D, 0xC0, 0x95, 0x57, 0x95, 0xE2, 0x90, 0xB3})},
      {"数", hex({0x90, 0x94})},
      // Windows' own extensions to Shift-JIS, and ASCII kept as ASCII.
      {"\\~", hex({0x5C, 0x7E})},
      {"～①髙", hex({0x81, 0x60, 0x87, 0x40, 0xFB, 0xFC})},
      {"ｱ", hex({0xB1})},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(encodeCp932(text), c.bytes) << c.text;
    EXPECT_EQ(decodeCp932(c.bytes), text) << c.text;
  }
}

TEST(Cp932, TextThatWouldNotComeBackIsRefused) {
  // é and emoji have no CP932 form; ¥ and ‾ map one way only (to \ and ~).
  for (const char* text : {"é", "😀", "¥", "‾", "a\xEF\xBF\xBD"})
    EXPECT_EQ(encodeCp932(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(Cp932, BrokenBytesDecodeAsReplacementCharacters) {
  struct Case {
    QByteArray bytes;
    const char* text;
  };
  const std::vector<Case> cases = {
      {hex({'A', 0xFF, 'B'}),
       "A\xEF\xBF\xBD"
       "B"},
      {hex({0x80}), "\xEF\xBF\xBD"},
      {hex({'x', 0x83}), "x\xEF\xBF\xBD"},         // lead byte at the end
      {hex({0x83, 0x20, 'z'}), "\xEF\xBF\xBD z"},  // lead byte without trail
      {hex({0x83, 0x74, 0xFD, 0x83, 0x74}), "フ\xEF\xBF\xBDフ"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decodeCp932(c.bytes), QString::fromUtf8(c.text)) << c.bytes.toHex().data();
  EXPECT_EQ(decodeCp932(QByteArray("a\0b", 3)), QString::fromUtf16(u"a\0b", 3));
}

TEST(Cp932, PrefixNeverCutsADoubleByteCharacter) {
  const QByteArray text = hex({'a', 0x83, 0x5D, 0x95, 0x5C, 'b'});  // aゾ表b: trail bytes ] and backslash
  EXPECT_EQ(cp932Prefix(text, 2), QByteArrayView("a"));
  EXPECT_EQ(cp932Prefix(text, 3), text.first(3));
  EXPECT_EQ(cp932Prefix(text, 4), text.first(3));
  EXPECT_EQ(cp932Prefix(text, 99), text);
  EXPECT_EQ(cp932CharLength(text, 1), 2);
  EXPECT_EQ(cp932CharLength(text, 2), 1);  // walked on its own, 5D is a plain ]
  EXPECT_EQ(cp932CharLength(hex({0x83}), 0), 1);
}

}  // namespace
}  // namespace rl
