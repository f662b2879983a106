#pragma once
// Fixed-point formatting, as printf's "%W.Pf" would give in the C locale
// (period separator, correct rounding of the exact binary value, halves to
// even), independent of the process locale and fast enough for bulk output.
#include <string>

namespace rl {

// Appends value formatted as "%<width>.<decimals>f" to out. decimals 0..17.
void AppendFixed(std::string& out, double value, int width, int decimals);
std::string FormatFixed(double value, int width, int decimals);

}  // namespace rl
