#pragma once
// CP932 (Windows Shift-JIS) text of the settings file, through glibc iconv
// ("CP932", not the strict "SHIFT_JIS" table, which loses '\' and cannot carry
// ～ ① 髙).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace rl {

// The CP932 bytes of text, or nullopt when some character has no CP932 form or
// would not decode back to itself (one-way mappings such as ¥ -> 5C).
std::optional<QByteArray> encodeCp932(const QString& text);

// Decodes bytes leniently: every byte that does not start a valid CP932
// character becomes U+FFFD, and decoding goes on with the next byte.
QString decodeCp932(QByteArrayView bytes);

// Length (1 or 2) of the character that starts at pos: 2 for a lead byte
// followed by a valid trail byte. Trail bytes may be ASCII ('\', ']', letters),
// so every scan for a delimiter walks the text with this.
int cp932CharLength(QByteArrayView bytes, qsizetype pos);

// The longest prefix of bytes of at most maxBytes that does not cut a
// double-byte character in half.
QByteArrayView cp932Prefix(QByteArrayView bytes, qsizetype maxBytes);

}  // namespace rl
