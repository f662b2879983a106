// Fixed-point formatting speed, "%16.5f": this module's writeFixed against
// std::to_chars with a precision and snprintf, on whole numbers and on
// arbitrary doubles. Usage: dxf_fixed_bench [values]
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <vector>

#include "dxf/fixed_format.h"

namespace {

// Times one pass over all the values and returns values per second. format writes one number at
// the buffer's start and returns the end of its text; the length goes into the sink.
template <typename Format>
double valuesPerSecond(const std::vector<double>& values, Format format) {
  char buf[rl::kMaxFixedChars];
  volatile std::size_t sink = 0;  // keeps the work from being optimised away
  const auto start = std::chrono::steady_clock::now();
  for (const double v : values) sink = sink + static_cast<std::size_t>(format(buf, v) - buf);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return static_cast<double>(values.size()) / elapsed.count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 5000000;
  // A fixed seed, so that every run of one build formats the same numbers.
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> coordinate(-5000.0, 5000.0);
  std::vector<double> whole(count), arbitrary(count);
  for (std::size_t i = 0; i < count; ++i) {
    // 0 to 9999, so all five decimals are zero.
    whole[i] = static_cast<double>(rng() % 10000);
    arbitrary[i] = coordinate(rng);
  }

  auto ours = [](char* buf, double v) { return rl::writeFixed(buf, v, 16, 5); };
  // to_chars knows no field width and pads nothing: 1.5 becomes 7 characters here against 16 from
  // snprintf.
  auto to_chars = [](char* buf, double v) {
    return std::to_chars(buf, buf + rl::kMaxFixedChars, v, std::chars_format::fixed, 5).ptr;
  };
  // snprintf returns the length without the closing NUL, so adding it to buf gives the end, as the
  // other two return it.
  auto by_printf = [](char* buf, double v) {
    return buf + std::snprintf(buf, rl::kMaxFixedChars, "%16.5f", v);
  };
  // Each set goes through the three formatters one after the other; rates are printed in thousands
  // per second.
  for (const auto& [name, values] : {std::pair{"whole    ", &whole}, std::pair{"arbitrary", &arbitrary}}) {
    std::cout << name << "  WriteFixed " << static_cast<long long>(valuesPerSecond(*values, ours) / 1e3)
              << " k/s   to_chars " << static_cast<long long>(valuesPerSecond(*values, to_chars) / 1e3)
              << " k/s   snprintf " << static_cast<long long>(valuesPerSecond(*values, by_printf) / 1e3)
              << " k/s\n";
  }
  return 0;
}
