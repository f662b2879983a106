#include "dxf/dxf_pair_writer.h"

#include <cstring>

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

char* PutLineEnd(char* p) {
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

char* PutCodeLine(char* p, int code, int width) {
  char digits[12];
  char* const end = digits + sizeof digits;
  char* d = end;
  unsigned magnitude = code < 0 ? 0U - static_cast<unsigned>(code) : static_cast<unsigned>(code);
  do {
    *--d = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (code < 0) *--d = '-';
  for (auto len = end - d; len < width; ++len) *p++ = ' ';
  std::memcpy(p, d, static_cast<std::size_t>(end - d));
  return PutLineEnd(p + (end - d));
}

void PutPair(OutputFile& file, int code, int code_width, std::string_view value) {
  if (value.size() <= kShortValue) {
    char* p = file.Reserve(kCodeLineRoom + kShortValue + 2);
    p = PutCodeLine(p, code, code_width);
    std::memcpy(p, value.data(), value.size());
    file.commit(PutLineEnd(p + value.size()));
    return;
  }
  char* p = file.Reserve(kCodeLineRoom);
  file.commit(PutCodeLine(p, code, code_width));
  file.append(value);
  p = file.Reserve(2);
  file.commit(PutLineEnd(p));
}

}  // namespace

void DxfPairWriter::text(int code, std::string_view value) { PutPair(file_, code, kCodeWidth, value); }

void DxfPairWriter::bareText(int code, std::string_view value) { PutPair(file_, code, 0, value); }

void DxfPairWriter::real(int code, double value) {
  char* p = file_.Reserve(kCodeLineRoom + fixedCapacity(kRealWidth) + 2);
  p = PutCodeLine(p, code, kCodeWidth);
  p = WriteFixed(p, value, kRealWidth, kRealDecimals);
  file_.commit(PutLineEnd(p));
}

}  // namespace rl
