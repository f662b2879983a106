#pragma once
// Fixed-point formatting, exactly as glibc's printf "%W.Pf" gives it in the C
// locale, independent of the process locale and fast enough for bulk output:
// - the exact binary value is rounded to P decimals, exact ties to even;
// - a minus sign whenever the sign bit is set, so -0.0 and negatives that
//   round to zero print as "-0.00000";
// - no decimal point when P is 0; never a thousands separator;
// - right-aligned with blanks to at least W characters, a longer value is
//   written in full;
// - NaN prints "nan" or "-nan" (by its sign bit), infinities "inf"/"-inf".
// ZeroSign::Dropped departs from printf in one point: a value that rounds to
// zero prints without its sign ("0.00000" for -0.0 and -1e-9).
#include <cstddef>
#include <string>

namespace rl {

inline constexpr int kMaxFixedDecimals = 17;

// Longest unpadded result: sign, 309 integer digits of DBL_MAX, point and
// kMaxFixedDecimals decimals, with room to spare.
inline constexpr std::size_t kMaxFixedChars = 340;

// Room writeFixed needs for a given width.
constexpr std::size_t fixedCapacity(int width) {
  return width > static_cast<int>(kMaxFixedChars) ? static_cast<std::size_t>(width) : kMaxFixedChars;
}

enum class ZeroSign { Kept, Dropped };

// Writes the formatted value at dst, which must have fixedCapacity(width)
// bytes of room, and returns the end of what was written (no terminator).
// decimals must lie in 0..kMaxFixedDecimals, else std::invalid_argument.
char* writeFixed(char* dst, double value, int width, int decimals, ZeroSign zeros = ZeroSign::Kept);

// Appends value formatted as "%<width>.<decimals>f" to out.
void appendFixed(std::string& out, double value, int width, int decimals, ZeroSign zeros = ZeroSign::Kept);
std::string formatFixed(double value, int width, int decimals, ZeroSign zeros = ZeroSign::Kept);

}  // namespace rl
