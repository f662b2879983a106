/*
 * Turns a text into the bytes that stand for it in the settings file, and a stored value back into
 * text. Encoding trims a value, tries the raw CP932 form and falls back to the marked percent form
 * when a check refuses the raw one. Decoding goes by the marker to choose between the two forms.
 * Both directions share one test for plain characters, so a byte the encoder leaves bare is
 * accepted bare by the decoder.
 */
#include "settings/profile_escape.h"

#include <QStringDecoder>

#include "settings/cp932.h"

namespace rl {
namespace {

constexpr QByteArrayView kMarker = "<utf8>";

bool startsWithMarker(QByteArrayView bytes) {
  return bytes.size() >= kMarker.size() &&
         bytes.first(kMarker.size()).compare(kMarker, Qt::CaseInsensitive) == 0;
}

bool isPlain(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return QByteArrayView("-._~/\\:,+@()!").contains(c);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

bool hasControl(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
  return false;
}

bool isQuoted(const QString& text) {
  if (text.size() < 2) return false;
  const QChar first = text.front();
  return (first == QLatin1Char('"') || first == QLatin1Char('\'')) && text.back() == first;
}

bool fieldForbids(const QString& text, ProfileField field) {
  switch (field) {
    case ProfileField::Section:
      return text.contains(QLatin1Char(']'));
    case ProfileField::Key:
      return text.contains(QLatin1Char('=')) || text.startsWith(QLatin1Char('['));
    case ProfileField::Value:
      return isQuoted(text);
  }
  // Reached only with a number outside the enumeration; true then sends the text to the escaped
  // form.
  return true;
}

QByteArray escape(const QString& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  QByteArray out(kMarker.data(), kMarker.size());
  for (const char c : text.toUtf8()) {
    if (isPlain(c)) {
      out += c;
    } else {
      // char may be signed, and a negative index would read outside kHex. As unsigned, the byte E3
      // gives the digits at 14 and 3, so "%E3".
      const auto b = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

// The text of an escaped form, or a null QString when stored is not one.
QString unescape(QByteArrayView stored) {
  QByteArray utf8;
  utf8.reserve(stored.size());
  for (qsizetype i = kMarker.size(); i < stored.size(); ++i) {
    const char c = stored[i];
    if (isPlain(c)) {
      utf8 += c;
      continue;
    }
    // A "%" needs two more bytes: in "<utf8>%4" i is 6 and the size 8, so i + 2 is past the end.
    if (c != '%' || i + 2 >= stored.size()) return {};
    const int hi = hexValue(stored[i + 1]);
    const int lo = hexValue(stored[i + 2]);
    if (hi < 0 || lo < 0) return {};
    utf8 += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(utf8);
  if (decoder.hasError()) return {};
  // Null means failure to the caller, so the empty text of a bare "<utf8>" has to be empty but not
  // null.
  if (text.isNull()) text = QLatin1String("");
  return text;
}

// text without the blanks at its ends.
QString trimBlanks(const QString& text) {
  qsizetype from = 0;
  qsizetype to = text.size();
  while (from < to && isBlank(text[from])) ++from;
  while (to > from && isBlank(text[to - 1])) --to;
  return text.sliced(from, to - from);
}

}  // namespace

QByteArray encodeProfileText(const QString& given, ProfileField field) {
  // Blanks around a value are not part of it (every reader drops them), so
  // they are left out, not kept by escaping: a Windows peer reads the rest.
  const QString text = field == ProfileField::Value ? trimBlanks(given) : given;
  const bool awkward = hasControl(text) ||
                       (!text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()))) ||
                       fieldForbids(text, field);
  if (!awkward) {
    if (const std::optional<QByteArray> raw = encodeCp932(text)) {
      // The limit counts bytes, not characters: 1024 double-byte characters make 2048 bytes and
      // are escaped.
      const bool tooLong = field == ProfileField::Value && raw->size() > kMaxValueBytes;
      if (!tooLong && !startsWithMarker(*raw)) return *raw;
    }
  }
  return escape(text);
}

QString decodeProfileValue(QByteArrayView stored) {
  if (startsWithMarker(stored)) {
    const QString text = unescape(stored);
    // A marker with a malformed rest gives null and is then read as raw CP932, like a value
    // without a marker.
    if (!text.isNull()) return text;
  }
  return decodeCp932(cp932Prefix(stored, kMaxValueBytes));
}

}  // namespace rl
