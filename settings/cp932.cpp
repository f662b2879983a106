/*
 * Converts between QString and CP932 bytes through iconv, and cuts CP932 bytes without splitting a
 * character. Pure ASCII skips iconv both ways; other text uses the calling thread's Converter for
 * its direction. Encoding is strict and gives nullopt unless the bytes decode back to the same
 * text. Decoding gives a text even for broken input, with U+FFFD in the damaged places.
 */
#include "settings/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace rl {
namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// One iconv descriptor per direction and thread; CP932 is stateless, so a
// descriptor is reused after a reset.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // iconv_open reports failure as this value, for instance when it does not know CP932; the
  // destructor must not close it.
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts as much of [in, in + inLeft) as it can and appends it to out;
  // returns the errno of the stop (0 when all input was converted).
  int Convert(const char*& in, size_t& inLeft, std::vector<char>& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[4096];
    while (inLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      char* src = const_cast<char*>(in);
      const size_t rc = iconv(cd_, &src, &inLeft, &dst, &dstLeft);
      const int err = rc == static_cast<size_t>(-1) ? errno : 0;
      in = src;
      out.insert(out.end(), buffer, dst);
      // E2BIG only means that the buffer is full, so the loop empties it and goes on. Any other
      // error leaves in at the offending byte with everything before it already in out, which
      // decodeCp932 needs to resume.
      if (err != E2BIG) return err;
    }
    return 0;
  }

 private:
  iconv_t cd_;
};

Converter& encoder() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

Converter& decoder() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}

bool isAscii(QByteArrayView bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

// A lead byte without a valid trail byte, or at the very end, counts as one byte, so a scan always
// advances: 0x83 0x41 gives 2, 0x83 0x20 gives 1.
int cp932CharLength(QByteArrayView bytes, qsizetype pos) {
  if (pos + 1 < bytes.size() && isLeadByte(static_cast<unsigned char>(bytes[pos])) &&
      isTrailByte(static_cast<unsigned char>(bytes[pos + 1])))
    return 2;
  return 1;
}

QByteArrayView cp932Prefix(QByteArrayView bytes, qsizetype maxBytes) {
  if (bytes.size() <= maxBytes) return bytes;
  qsizetype pos = 0;
  // The walk starts at the front because trail bytes overlap ASCII and lead bytes, so a boundary
  // cannot be recognised from the middle. Three double-byte characters cut at 5 leave 4 bytes.
  while (pos < bytes.size()) {
    const int len = cp932CharLength(bytes, pos);
    if (pos + len > maxBytes) break;
    pos += len;
  }
  return bytes.first(pos);
}

std::optional<QByteArray> encodeCp932(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  if (isAscii(utf8)) return utf8;
  Converter& enc = encoder();
  if (!enc.ok()) return std::nullopt;
  const char* in = utf8.constData();
  size_t left = static_cast<size_t>(utf8.size());
  std::vector<char> out;
  if (enc.Convert(in, left, out) != 0) return std::nullopt;
  QByteArray bytes(out.data(), static_cast<qsizetype>(out.size()));
  // iconv can succeed and still lose a distinction, as when two characters share one code, so the
  // round trip decides.
  if (decodeCp932(bytes) != text) return std::nullopt;
  return bytes;
}

QString decodeCp932(QByteArrayView bytes) {
  if (isAscii(bytes)) return QString::fromLatin1(bytes);
  Converter& dec = decoder();
  QString result;
  if (!dec.ok()) {
    for (const char c : bytes)
      result += static_cast<unsigned char>(c) < 0x80 ? QChar::fromLatin1(c) : QChar(kReplacement);
    return result;
  }
  const char* in = bytes.data();
  size_t left = static_cast<size_t>(bytes.size());
  std::vector<char> out;
  // Only an estimate: a half-width kana grows from one byte to three, and the vector then grows by
  // itself.
  out.reserve(left * 2);
  while (left > 0) {
    if (dec.Convert(in, left, out) == 0) break;
    // EILSEQ or a truncated character at the end: mark it and go on after
    // its first byte.
    static constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";
    out.insert(out.end(), kReplacementUtf8, kReplacementUtf8 + 3);
    // Dropping one byte per failure guarantees an end and gives the next byte its own chance.
    ++in;
    --left;
  }
  return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

}  // namespace rl
