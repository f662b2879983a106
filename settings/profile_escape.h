#pragma once
// How a section name, key or value stands in the settings file.
//
// Normally a text is stored as its CP932 bytes, unchanged, as Windows stores
// it; a value leaves out the blanks (spaces, tabs) at its ends, which are not
// part of it. Only a text whose raw form would not come back exactly is stored
// in the escaped form instead:
//
//   "<utf8>" followed by the text's UTF-8 bytes, where every byte other than
//   A-Z a-z 0-9 - . _ ~ / \ : , + @ ( ) ! is written as %XX (upper-case hex).
//
// It is used when the text
//   - holds a character that CP932 cannot carry, or carries only one way;
//   - holds a control character (CR, LF, tab, ...);
//   - as a section name or key, begins or ends with a blank;
//   - begins with "<utf8>" in any letter case (so that raw texts never read
//     as escaped ones);
//   - as a section name, holds "]"; as a key, holds "=" or begins with "[";
//   - as a value, is wrapped in a pair of quotation marks (" or '), or is
//     longer than the 2047 bytes a value is read back up to.
// The escaped form is plain ASCII without blanks, brackets, "=" or quotes, so
// it fits on one line of any of the three kinds and survives matching without
// regard to letter case (hex digits are read in either case).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace rl {

enum class ProfileField { Section, Key, Value };

// Values are read back up to this many bytes (never cutting a double-byte
// character); escaped values are read whole.
inline constexpr qsizetype kMaxValueBytes = 2047;

// The bytes that stand for text in the file as a field of the given kind.
QByteArray encodeProfileText(const QString& text, ProfileField field);

// The text of a stored value (already freed of surrounding blanks and quotes).
QString decodeProfileValue(QByteArrayView stored);

}  // namespace rl
