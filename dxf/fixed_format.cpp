#include "dxf/fixed_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <stdexcept>

// Neither snprintf (locale-bound, slow) nor std::to_chars with a precision
// (correct but several times slower) keeps up with DXF output of millions of
// coordinates a second, so the common cases are formatted here by exact
// integer arithmetic and only the rare rest is left to std::to_chars.

namespace rl {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// 10^0 .. 10^19, every power a u64 holds.
constexpr auto kPow10 = [] {
  std::array<u64, 20> powers{};
  u64 power = 1;
  for (u64& p : powers) {
    p = power;
    power *= 10;  // wraps once past the last, unused
  }
  return powers;
}();
static_assert(kMaxFixedDecimals < 20);

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes n in decimal ending just before end; returns the first digit.
char* putDigitsBackward(char* end, u64 n) {
  while (n >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (n % 100), 2);
    n /= 100;
  }
  if (n >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * n, 2);
  } else {
    *--end = static_cast<char>('0' + n);
  }
  return end;
}

// Writes exactly count digits of n (n < 10^count) ending just before end.
char* putFixedDigitsBackward(char* end, u64 n, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (n % 100), 2);
    n /= 100;
  }
  if (count == 1) *--end = static_cast<char>('0' + n);
  return end;
}

// Decimal digits of n, 1 for 0: bit_width · log10 2 is at most one short.
// n | 1 has as many digits as n (10^k − 1 is odd) and is never 0.
int digitCount(u64 n) {
  n |= 1;
  const int guess = (static_cast<int>(std::bit_width(n)) * 1233) >> 12;
  return guess + (n >= kPow10[static_cast<std::size_t>(guess)] ? 1 : 0);
}

// Right-aligns [text, text + len) in width blanks at dst.
char* putPadded(char* dst, const char* text, std::size_t len, int width) {
  if (width > 0 && static_cast<std::size_t>(width) > len) {
    const std::size_t pad = static_cast<std::size_t>(width) - len;
    std::memset(dst, ' ', pad);
    dst += pad;
  }
  std::memcpy(dst, text, len);
  return dst + len;
}

// Blanks stored in one go: the DXF's whole field; wider fields are filled out.
constexpr char kBlanks[] = "                ";
constexpr std::size_t kBlankRun = sizeof kBlanks - 1;
static_assert(kBlankRun <= kMaxFixedChars);
// Zeros for every decimal there may be, and the widths whose room holds them.
constexpr char kZeros[] = "00000000000000000";
static_assert(sizeof kZeros - 1 == kMaxFixedDecimals);
constexpr int kZeroRunWidth = static_cast<int>(kMaxFixedChars) - kMaxFixedDecimals;

// Writes sign, integer part and the decimals of an already rounded value
// right-aligned in width straight at dst, digits from the end back, so that
// nothing is formatted elsewhere and copied.
char* putFixed(char* dst, bool negative, u64 integer, u64 fraction, int width, int decimals) {
  const int length = (negative ? 1 : 0) + digitCount(integer) + (decimals > 0 ? decimals + 1 : 0);
  char* const end = dst + std::max(width, length);
  std::memcpy(dst, kBlanks, kBlankRun);  // dst has room for far more; digits overwrite
  char* p = end;
  if (decimals > 0) {
    if (fraction == 0 && width <= kZeroRunWidth) {
      // A whole number, the runs' every coordinate: its zeros in one store,
      // which may reach past the end into the room dst has.
      p -= decimals;
      std::memcpy(p, kZeros, sizeof kZeros - 1);
    } else {
      p = putFixedDigitsBackward(p, fraction, decimals);
    }
    *--p = '.';
  }
  p = putDigitsBackward(p, integer);
  if (negative) *--p = '-';
  if (p - dst > static_cast<std::ptrdiff_t>(kBlankRun)) {
    std::memset(dst + kBlankRun, ' ', static_cast<std::size_t>(p - dst) - kBlankRun);
  }
  return end;
}

char* putNonFinite(char* dst, bool negative, bool nan, int width) {
  const char* text = nan ? (negative ? "-nan" : "nan") : (negative ? "-inf" : "inf");
  return putPadded(dst, text, std::strlen(text), width);
}

char* putByToChars(char* dst, double value, int width, int decimals) {
  char tmp[kMaxFixedChars];
  const auto result = std::to_chars(tmp, tmp + sizeof tmp, value, std::chars_format::fixed, decimals);
  return putPadded(dst, tmp, static_cast<std::size_t>(result.ptr - tmp), width);
}

}  // namespace

char* writeFixed(char* dst, double value, int width, int decimals, ZeroSign zeros) {
  if (decimals < 0 || decimals > kMaxFixedDecimals) {
    throw std::invalid_argument("fixed format: decimals out of range");
  }
  const u64 bits = std::bit_cast<u64>(value);
  const bool signBit = (bits >> 63) != 0;
  const int biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const u64 stored_mantissa = bits & ((u64{1} << 52) - 1);

  if (biased_exponent == 0x7FF) {
    return putNonFinite(dst, signBit, stored_mantissa != 0, width);
  }
  // value = mantissa * 2^exponent exactly.
  const u64 mantissa = biased_exponent == 0 ? stored_mantissa : (stored_mantissa | (u64{1} << 52));
  const int exponent = (biased_exponent == 0 ? 1 : biased_exponent) - 1075;

  const bool signedZero = signBit && zeros == ZeroSign::Kept;
  if (mantissa == 0) return putFixed(dst, signedZero, 0, 0, width, decimals);

  if (exponent >= 0) {
    if (exponent > 11) return putByToChars(dst, value, width, decimals);  // >= 2^64
    return putFixed(dst, signBit, mantissa << exponent, 0, width, decimals);
  }

  const int shift = -exponent;
  if (shift <= 52 && (mantissa & ((u64{1} << shift) - 1)) == 0) {
    return putFixed(dst, signBit, mantissa >> shift, 0, width, decimals);
  }

  // mantissa < 2^53 and 10^17 < 2^57, so the product fits in 110 bits. From a
  // shift of 111 on it is below half a unit (never equal): the value rounds
  // to zero.
  u64 scaled = 0;
  if (shift <= 110) {
    const u128 product = static_cast<u128>(mantissa) * kPow10[decimals];
    u128 quotient = product >> shift;
    const u128 remainder = product & ((u128{1} << shift) - 1);
    const u128 half = u128{1} << (shift - 1);
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
    if ((quotient >> 64) != 0) return putByToChars(dst, value, width, decimals);
    scaled = static_cast<u64>(quotient);
  }
  const u64 unit = kPow10[decimals];
  return putFixed(dst, scaled != 0 ? signBit : signedZero, scaled / unit, scaled % unit, width, decimals);
}

void appendFixed(std::string& out, double value, int width, int decimals, ZeroSign zeros) {
  const std::size_t old_size = out.size();
  out.resize(old_size + fixedCapacity(width));
  char* const begin = out.data() + old_size;
  char* const end = writeFixed(begin, value, width, decimals, zeros);
  out.resize(old_size + static_cast<std::size_t>(end - begin));
}

std::string formatFixed(double value, int width, int decimals, ZeroSign zeros) {
  std::string out;
  appendFixed(out, value, width, decimals, zeros);
  return out;
}

}  // namespace rl
