#include <iconv.h>

#include <cstdio>
#include <stdexcept>

#include "dxf/entity_writers.h"

namespace rl {
namespace {

// One UTF-8 character at text[i]: its code point and length, or length 0
// for bytes that are none.
struct CodePoint {
  char32_t value = 0;
  std::size_t length = 0;
};

CodePoint decodeAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = lead < 0x80                   ? 1
                       : lead >= 0xF0 && lead < 0xF5 ? 4
                       : lead >= 0xE0                ? 3
                       : lead >= 0xC2                ? 2
                                                     : 0;
  if (length == 0 || i + length > text.size()) return {};
  char32_t value = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {};
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  return {value, length};
}

// Whether the "%" at text[i] has another beside it: a lone one cannot open a
// control code and keeps its byte.
bool nextToPercent(std::string_view text, std::size_t i) {
  return (i > 0 && text[i - 1] == '%') || (i + 1 < text.size() && text[i + 1] == '%');
}

class Cp932 {
 public:
  Cp932() : cd_(iconv_open("CP932", "UTF-8")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv has no CP932");
  }
  ~Cp932() { iconv_close(cd_); }
  // The character in CP932, or false when it has none.
  bool append(std::string_view utf8, std::string& out) {
    char buffer[8];
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size(), outLeft = sizeof buffer;
    char* to = buffer;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) return false;
    out.append(buffer, to);
    return true;
  }

 private:
  iconv_t cd_;
};

// The characters kept: UTF-8 alone, no control characters.
std::string keptCharacters(std::string_view utf8) {
  std::string kept;
  for (std::size_t i = 0; i < utf8.size();) {
    const CodePoint c = decodeAt(utf8, i);
    if (c.length == 0) {
      ++i;
      continue;
    }
    if (c.value >= 0x20 && c.value != 0x7F) kept += utf8.substr(i, c.length);
    i += c.length;
  }
  return kept;
}

}  // namespace

std::string dxfTextValue(std::string_view utf8) {
  Cp932 cp932;
  const std::string kept = keptCharacters(utf8);
  std::string out;
  for (std::size_t i = 0; i < kept.size();) {
    const CodePoint c = decodeAt(kept, i);
    const std::string_view character = std::string_view(kept).substr(i, c.length);
    if (c.value == '%' && nextToPercent(kept, i)) {
      // "%%" opens a CAD control code (%%c a diameter, %%d a degree); "%%%"
      // is the one that stands for "%" itself.
      out += "%%%";
    } else if (c.value < 0x80) {
      out += static_cast<char>(c.value);
    } else if (!cp932.append(character, out)) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\U+%04X", static_cast<unsigned>(c.value));
      out += escape;
    }
    i += c.length;
  }
  return out;
}

}  // namespace rl
