#include "dxf/fixed_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace rl {
namespace {

struct Format {
  int width;
  int decimals;
};

// The formats the tool uses: DXF coordinates, coefficients, residuals.
constexpr Format kFormats[] = {{16, 5}, {8, 6}, {11, 3}};

// What glibc prints; this process never leaves the C locale.
std::string printf(double value, Format f) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%*.*f", f.width, f.decimals, value);
  return buf;
}

struct Case {
  double value;
  int width;
  int decimals;
  const char* expected;
};

TEST(FixedFormat, KnownValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {3.0, 16, 5, "         3.00000"},
      {-1.5, 16, 5, "        -1.50000"},
      {1234.56789, 16, 5, "      1234.56789"},
      {0.0, 16, 5, "         0.00000"},
      // the sign bit shows even where the value rounds to zero
      {-0.0, 16, 5, "        -0.00000"},
      {-1e-9, 16, 5, "        -0.00000"},
      {-4.9406564584124654e-324, 11, 3, "     -0.000"},
      // exact binary ties go to even; near-ties follow the exact value
      {0.5, 1, 0, "0"},
      {1.5, 1, 0, "2"},
      {2.5, 1, 0, "2"},
      {0.125, 4, 2, "0.12"},
      {0.375, 4, 2, "0.38"},
      {0.000005, 8, 5, " 0.00001"},  // slightly above the tie in binary
      {2.5e-6, 8, 5, " 0.00000"},    // slightly below
      {-0.0005, 11, 3, "     -0.001"},
      {1.0, 8, 6, "1.000000"},
      {-12.3456787, 8, 6, "-12.345679"},  // wider than the field: in full
      {1e20, 16, 5, "100000000000000000000.00000"},
      {18446744073709551616.0, 1, 0, "18446744073709551616"},
      {184467440737095.5, 16, 5, "184467440737095.50000"},
      {nan, 16, 5, "             nan"},
      {-nan, 16, 5, "            -nan"},
      {inf, 8, 6, "     inf"},
      {-inf, 11, 3, "       -inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatFixed(c.value, c.width, c.decimals), c.expected)
        << "value " << printf(c.value, {0, 17}) << " as %" << c.width << '.' << c.decimals << 'f';
  }
}

// Without the zero's sign only a value that rounds to zero changes.
TEST(FixedFormat, DroppedZeroSignLeavesEveryOtherValueAsPrintf) {
  const Case cases[] = {
      {-0.0, 16, 5, "         0.00000"},
      {-1e-9, 16, 5, "         0.00000"},
      {-4.9e-6, 16, 5, "         0.00000"},
      {-2.5, 1, 0, "-2"},
      {-0.5, 1, 0, "0"},  // the tie goes to the even zero
      {-5.1e-6, 16, 5, "        -0.00001"},
      {-1.5, 16, 5, "        -1.50000"},
      {-4.0, 16, 5, "        -4.00000"},
      {-1e20, 16, 5, "-100000000000000000000.00000"},
      {-std::numeric_limits<double>::infinity(), 8, 6, "    -inf"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatFixed(c.value, c.width, c.decimals, ZeroSign::Dropped), c.expected)
        << "value " << printf(c.value, {0, 17}) << " as %" << c.width << '.' << c.decimals << 'f';
}

TEST(FixedFormat, LargestValueWrittenInFull) {
  const std::string text = formatFixed(-DBL_MAX, 16, 5);
  EXPECT_EQ(text, printf(-DBL_MAX, {16, 5}));
  EXPECT_EQ(text.size(), 1u + 309u + 1u + 5u);
}

TEST(FixedFormat, AppendKeepsWhatIsThereAndPadsToWideFields) {
  std::string out = "x=";
  appendFixed(out, 2.25, 500, 2);
  ASSERT_EQ(out.size(), 502u);
  EXPECT_EQ(out.substr(0, 2), "x=");
  EXPECT_EQ(out.substr(2, 496), std::string(496, ' '));
  EXPECT_EQ(out.substr(498), "2.25");
}

TEST(FixedFormat, RejectsDecimalsOutOfRange) {
  EXPECT_THROW(formatFixed(1.0, 8, -1), std::invalid_argument);
  EXPECT_THROW(formatFixed(1.0, 8, kMaxFixedDecimals + 1), std::invalid_argument);
  EXPECT_EQ(formatFixed(0.1, 0, kMaxFixedDecimals), "0.10000000000000001");
}

// Random samples of one kind of value, compared with glibc for every format
// the tool uses. RL_FIXED_FORMAT_SAMPLES sets the count per kind and format.
enum class Kind {
  RandomBits,      // any double: NaN, infinities, subnormals, huge
  Integers,        // whole numbers up to 2^64, the DXF's usual coordinates
  Ties,            // (2i+1) / 2^(d+1): exactly halfway at d decimals
  NearTies,        // one ulp either side of a tie
  DecimalLike,     // n / 10^k, as typed coordinates and solved values are
  LargeMagnitude,  // around 1e16 and the 2^64 limit of the scaled value
  Tiny,            // 1e-20 .. 1e-2, and subnormals
};

std::size_t samplesPerKind() {
  if (const char* env = std::getenv("RL_FIXED_FORMAT_SAMPLES")) {
    return static_cast<std::size_t>(std::strtoull(env, nullptr, 10));
  }
  return 100000;
}

double Sample(Kind kind, int decimals, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double sign = (rng() & 1) ? -1.0 : 1.0;
  switch (kind) {
    case Kind::RandomBits: {
      const std::uint64_t bits = rng();
      double v;
      std::memcpy(&v, &bits, sizeof v);
      return v;
    }
    case Kind::Integers:
      return sign * static_cast<double>(rng() >> (rng() % 64));
    case Kind::Ties: {
      const double odd = static_cast<double>(2 * (rng() >> (12 + rng() % 52)) + 1);
      return sign * std::ldexp(odd, -(decimals + 1));
    }
    case Kind::NearTies: {
      const double odd = static_cast<double>(2 * (rng() >> (12 + rng() % 52)) + 1);
      const double tie = std::ldexp(odd, -(decimals + 1));
      return sign * std::nextafter(tie, (rng() & 1) ? 0.0 : INFINITY);
    }
    case Kind::DecimalLike: {
      const double n = static_cast<double>(rng() >> (14 + rng() % 50));
      return sign * n / std::pow(10.0, static_cast<double>(rng() % 12));
    }
    case Kind::LargeMagnitude: {
      // 2^64 / 10^d is where the scaled value leaves 64 bits.
      const double limit = std::ldexp(1.0, 64) / std::pow(10.0, decimals);
      const double centre = (rng() & 1) ? limit : 1e16;
      return sign * centre * (1.0 + (unit(rng) - 0.5) * 1e-3);
    }
    case Kind::Tiny:
      if (rng() % 8 == 0) return sign * std::ldexp(static_cast<double>(rng() >> 12), -1074);
      return sign * std::pow(10.0, -20.0 + 18.0 * unit(rng));
  }
  return 0.0;
}

class FixedFormatAgainstPrintf : public ::testing::TestWithParam<Kind> {};

TEST_P(FixedFormatAgainstPrintf, MatchesGlibc) {
  std::mt19937_64 rng(0x5eed0000u + static_cast<unsigned>(GetParam()));
  const std::size_t samples = samplesPerKind();
  for (const Format f : kFormats) {
    int failures = 0;
    for (std::size_t i = 0; i < samples && failures < 10; ++i) {
      const double v = Sample(GetParam(), f.decimals, rng);
      const std::string expected = printf(v, f);
      const std::string actual = formatFixed(v, f.width, f.decimals);
      if (actual != expected) {
        ++failures;
        ADD_FAILURE() << "%" << f.width << '.' << f.decimals << "f of " << printf(v, {0, 25}) << ": got \""
                      << actual << "\", glibc \"" << expected << '"';
      }
    }
  }
}

const char* Name(Kind kind) {
  static const char* const kNames[] = {"RandomBits",  "Integers",       "Ties", "NearTies",
                                       "DecimalLike", "LargeMagnitude", "Tiny"};
  return kNames[static_cast<int>(kind)];
}

void PrintTo(Kind kind, std::ostream* os) { *os << Name(kind); }

std::string kindName(const ::testing::TestParamInfo<Kind>& info) { return Name(info.param); }

INSTANTIATE_TEST_SUITE_P(Kinds, FixedFormatAgainstPrintf,
                         ::testing::Values(Kind::RandomBits, Kind::Integers, Kind::Ties, Kind::NearTies,
                                           Kind::DecimalLike, Kind::LargeMagnitude, Kind::Tiny),
                         kindName);

}  // namespace
}  // namespace rl
