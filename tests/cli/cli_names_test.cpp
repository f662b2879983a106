// File names as bytes: every byte string comes back exactly, valid UTF-8 as
// its text, and invalid bytes as escapes that only they give.
#include "cli/cli_names.h"

#include <gtest/gtest.h>

namespace rl {
namespace {

// UTF-16 as written, lone surrogates included.
QString U16(const char16_t* text) { return QString::fromUtf16(text); }

TEST(CliNames, EveryByteStringComesBackExactly) {
  const struct {
    QByteArray bytes;
    QString text;  // what it decodes to
  } cases[] = {
      {"plan.png", "plan.png"},
      {"\xE5\x9B\xB3\xE9\x9D\xA2.png", QString::fromUtf8("図面.png")},
      {"\xF0\x9F\x98\x80.png", QString::fromUtf8("😀.png")},  // a surrogate pair in UTF-16
      // Shift_JIS 図面 is no UTF-8: each byte an escape.
      {"\x90\x7D\x96\xCA.png", U16(u"\xDC90}\xDC96\xDCCA.png")},
      {"a\xE5\x9B", U16(u"a\xDCE5\xDC9B")},                    // cut short
      {"\xC0\xAF", U16(u"\xDCC0\xDCAF")},                      // overlong "/"
      {"\xED\xB2\x80", U16(u"\xDCED\xDCB2\xDC80")},            // an encoded surrogate
      {"\xF4\x90\x80\x80", U16(u"\xDCF4\xDC90\xDC80\xDC80")},  // past U+10FFFF
      {"\xFF\xE5\x9B\xB3", U16(u"\xDCFF") + QString::fromUtf8("図")},
      {"", ""},
  };
  for (const auto& c : cases) {
    const QString text = decodeFileName(c.bytes);
    EXPECT_EQ(text, c.text) << c.bytes.toHex(' ').toStdString();
    EXPECT_EQ(encodeFileName(text), c.bytes) << c.bytes.toHex(' ').toStdString();
  }
  // Every two-byte string, so that no byte pair is lost or merged.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const QByteArray bytes{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(encodeFileName(decodeFileName(bytes)), bytes) << bytes.toHex(' ').toStdString();
    }
}

}  // namespace
}  // namespace rl
