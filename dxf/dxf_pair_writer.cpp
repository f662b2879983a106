#include "dxf/dxf_pair_writer.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dxf/dxf_error.h"
#include "dxf/fixed_format.h"

namespace rl {
namespace {

constexpr int kCodeWidth = 3;
constexpr int kRealWidth = 16;
constexpr int kRealDecimals = 5;
// A group code has at most 4 digits; room for any int plus its line end.
constexpr std::size_t kCodeLineRoom = 16;
// Values up to this length are written with the code line in one step.
constexpr std::size_t kShortValue = 64;

// The code lines of codes 0..99 in three characters, with their line end.
constexpr int kShortCodes = 100;
constexpr auto kShortCodeLines = [] {
  std::array<std::array<char, 5>, kShortCodes> lines{};
  for (int code = 0; code < kShortCodes; ++code) {
    lines[code] = {' ', code < 10 ? ' ' : static_cast<char>('0' + code / 10),
                   static_cast<char>('0' + code % 10), '\r', '\n'};
  }
  return lines;
}();

char* putLineEnd(char* p) {
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

// The code right-aligned in width, written in place.
char* putCodeLine(char* p, int code, int width) {
  if (width == kCodeWidth && code >= 0 && code < kShortCodes) {
    // Every code of an entity: one copy of its line.
    std::memcpy(p, kShortCodeLines[code].data(), 5);
    return p + 5;
  }
  unsigned magnitude = code < 0 ? 0U - static_cast<unsigned>(code) : static_cast<unsigned>(code);
  int length = code < 0 ? 2 : 1;
  for (unsigned rest = magnitude; rest >= 10; rest /= 10) ++length;
  for (; width > length; --width) *p++ = ' ';
  char* const end = p + length;
  char* d = end;
  do {
    *--d = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (code < 0) *--d = '-';
  return putLineEnd(end);
}

void putPair(OutputFile& file, int code, int code_width, std::string_view value) {
  if (value.size() <= kShortValue) {
    char* p = file.reserve(kCodeLineRoom + kShortValue + 2);
    p = putCodeLine(p, code, code_width);
    std::memcpy(p, value.data(), value.size());
    file.commit(putLineEnd(p + value.size()));
    return;
  }
  char* p = file.reserve(kCodeLineRoom);
  file.commit(putCodeLine(p, code, code_width));
  file.append(value);
  p = file.reserve(2);
  file.commit(putLineEnd(p));
}

}  // namespace

void DxfPairWriter::text(int code, std::string_view value) { putPair(file_, code, kCodeWidth, value); }

void DxfPairWriter::bareText(int code, std::string_view value) { putPair(file_, code, 0, value); }

void DxfPairWriter::integer(int code, int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%6d", value);  // digits only: no locale involved
  text(code, digits);
}

void DxfPairWriter::real(int code, double value) {
  // "inf" or "nan" would make a file no reader takes as a drawing.
  if (!std::isfinite(value)) throw DxfError::notFinite(code, value);
  char* p = file_.reserve(kCodeLineRoom + fixedCapacity(kRealWidth) + 2);
  p = putCodeLine(p, code, kCodeWidth);
  p = writeFixed(p, value, kRealWidth, kRealDecimals, zeros_);
  file_.commit(putLineEnd(p));
}

}  // namespace rl
