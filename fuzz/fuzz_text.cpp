#include "fuzz/fuzz_text.h"

#include <unistd.h>

#include <QFile>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace rl::fuzz {
namespace {

// Pieces that exercise the escaping and the line grammar.
const std::array<const char16_t*, 24> kPieces{u"<utf8>", u"<UTF8>",   u"%41",  u"%",  u"]",
                                              u"[",      u"=",        u"\"",   u"'",  u",",
                                              u";",      u"ファイル", u"座標", u"数", u"変換",
                                              u"ソ",  // CP932 83 5C: trail byte is '\'
                                              u"ゼ",  // 83 5B: trail byte is '['
                                              u"ー",  // 81 5B
                                              u"～",  // FF5E, one of the characters CP932 maps one way
                                              u"¥",   // no CP932 form that decodes back
                                              u"é€",  // outside CP932
                                              u"😀",   // outside the BMP
                                              u"\uFFFD", u"\u3000"};

}  // namespace

void fail(const char* file, int line, const char* what, const QString& detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", file, line, what, detail.toUtf8().constData());
  std::abort();
}

QString makeText(FuzzedDataProvider& in, int maxTokens) {
  QString text;
  const int tokens = in.ConsumeIntegralInRange(0, maxTokens);
  for (int i = 0; i < tokens && in.remaining_bytes() > 0; ++i) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
      case 0:
      case 1:
        text += QChar(in.ConsumeIntegralInRange<char16_t>(0x20, 0x7E));
        break;
      case 2:
        text += QChar(in.PickValueInArray<char16_t>({u' ', u'\t', u'\r', u'\n', u'\0', u'\x7F'}));
        break;
      case 3:
      case 4:
        text += QString::fromUtf16(in.PickValueInArray(kPieces));
        break;
      case 5: {
        const char32_t c = in.ConsumeIntegralInRange<char32_t>(0, 0x10FFFF);
        if (c < 0xD800 || c > 0xDFFF) text += QString::fromUcs4(&c, 1);
        break;
      }
      case 6:  // the Japanese blocks, most of which CP932 carries
        text += QChar(in.ConsumeIntegralInRange<char16_t>(0x3000, 0x9FFF));
        break;
      default:
        text += QChar(in.ConsumeIntegralInRange<char16_t>(0xFF00, 0xFFEF));
        break;
    }
  }
  return text;
}

QString dump(const QString& text) {
  QString out;
  for (const char32_t c : text.toUcs4()) out += QStringLiteral("%1 ").arg(static_cast<uint>(c), 0, 16);
  return out;
}

QString dump(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

QString scratchFile(const char* name) {
  // Removed again when the process exits normally (each forked job does);
  // plain unlink, as Qt may be torn down by then.
  static std::vector<std::string> made;
  if (made.empty()) {
    std::atexit([] {
      for (const std::string& path : made) ::unlink(path.c_str());
    });
  }
  const QString path = QStringLiteral("/dev/shm/rl_fuzz_%1_%2").arg(::getpid()).arg(QLatin1String(name));
  QFile::remove(path);
  made.push_back(path.toStdString());
  return path;
}

}  // namespace rl::fuzz
