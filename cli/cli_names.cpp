/*
 * Turns the bytes of a file name into a QString and back without loss. Decoding walks the bytes
 * with validSequence, appends each valid sequence as UTF-16, and stores a byte that starts none as
 * a lone low surrogate. Encoding searches for those surrogates, turns each into its byte again,
 * and leaves the text between them to Qt. Both directions rest on kEscapeBase, so a change to one
 * needs the same change in the other.
 */
#include "cli/cli_names.h"

namespace rl {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at bytes[i] and its code point;
// 0 when none starts there.
int validSequence(const QByteArray& bytes, qsizetype i, char32_t& codePoint) {
  const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(i);
  int length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, codePoint = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, codePoint = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, codePoint = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the name is invalid; this test also keeps the reads below
  // within the array.
  if (i + length > bytes.size()) return 0;
  for (int k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not UTF-8.
  if (codePoint < min || (codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) return 0;
  return length;
}

}  // namespace

QString decodeFileName(const QByteArray& bytes) {
  QString name;
  name.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size();) {
    char32_t codePoint = 0;
    const int length = validSequence(bytes, i, codePoint);
    if (length == 0) {
      // Byte 0x83 becomes U+DC83. Bytes below 0x80 are valid by themselves, so an escape is at
      // least U+DC80.
      name.append(QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[i]))));
      // Only one byte is used up, so the next may still start a valid sequence.
      ++i;
      continue;
    }
    if (codePoint >= 0x10000) {
      name.append(QChar(QChar::highSurrogate(codePoint)));
      name.append(QChar(QChar::lowSurrogate(codePoint)));
    } else {
      name.append(QChar(static_cast<char16_t>(codePoint)));
    }
    i += length;
  }
  return name;
}

QByteArray encodeFileName(const QString& name) {
  QByteArray bytes;
  bytes.reserve(name.size());
  qsizetype plainFrom = 0;  // start of the text not yet encoded
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    // A low surrogate after a high one is half of a real character: U+1F4C4 is D83D DCC4, and
    // without this test its second half would be written as the byte 0xC4.
    const bool pairedLow = i > 0 && QChar::isHighSurrogate(name[i - 1].unicode());
    if (c < kEscapeBase + 0x80 || c > kEscapeBase + 0xFF || pairedLow) continue;
    bytes += QStringView(name).sliced(plainFrom, i - plainFrom).toUtf8();
    bytes += static_cast<char>(c - kEscapeBase);
    plainFrom = i + 1;
  }
  bytes += QStringView(name).sliced(plainFrom).toUtf8();
  return bytes;
}

}  // namespace rl
