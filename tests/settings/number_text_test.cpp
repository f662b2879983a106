/*
 * Pins the conversions between numbers and settings text with tables of inputs and exact results.
 * floatToStr writes at most 15 significant digits, textToFloat and textToInt return no value for
 * text they refuse, and strToFloat and strToInt throw ConversionError with that text in the
 * message. The last test repeats a few float conversions under a locale with a decimal comma,
 * which must change nothing.
 */
#include "settings/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace rl {
namespace {

TEST(NumberText, FloatToStrWritesTheGeneralFormWith15Digits) {
  struct Case {
    double value;
    const char* text;
  };
  // Plain notation holds while the decimal exponent after rounding lies between -4 and 14: 0.0001
  // and 999999999999999 stay plain, 0.00001 and 1e15 do not. The exponent has no plus sign or
  // padding, and negative zero loses its sign. Rounding comes before the choice, so
  // 999999999999999.9 turns into 1E15.
  const std::vector<Case> cases = {
      {1, "1"},
      {0.5, "0.5"},
      {-0.000123, "-0.000123"},
      {0.00001, "1E-5"},
      {0.0000015, "1.5E-6"},
      {12.375, "12.375"},
      {1.0 / 3.0, "0.333333333333333"},
      {-2.0 / 3.0, "-0.666666666666667"},
      {1e15, "1E15"},
      {0.1 + 0.2, "0.3"},
      {1.5, "1.5"},
      {0, "0"},
      {-0.0, "0"},
      {-42, "-42"},
      {100, "100"},
      {123456789012345, "123456789012345"},
      {999999999999999, "999999999999999"},
      {1234567890123456, "1.23456789012346E15"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {-1e-5, "-1E-5"},
      {1e100, "1E100"},
      {1.7976931348623157e308, "1.79769313486232E308"},
      {-1.7976931348623157e308, "-1.79769313486232E308"},
      {2.2250738585072014e-308, "2.2250738585072E-308"},
      {4.9406564584124654e-324, "4.94065645841247E-324"},  // smallest subnormal
      {1e-310, "9.99999999999997E-311"},                   // a subnormal carries fewer digits
      // Rounding to 15 digits carries into a new digit and may change form.
      {9.9999999999999999, "10"},
      {999999999999999.9, "1E15"},
      {0.000099999999999999999, "0.0001"},
      {0.000099999999999, "9.9999999999E-5"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(floatToStr(c.value).toStdString(), c.text) << c.text;
}

TEST(NumberText, TextToFloatReadsSignDigitsPeriodAndExponent) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // The whole text has to be a number, with only spaces allowed around it; a tab is refused. Too
  // large gives no value, too small gives zero. The text 1.79769313486232E308 is taken as the
  // largest double so that floatToStr's output can be read back, while one more in the last digit
  // is refused.
  const std::vector<Case> cases = {
      {"1E-5", 1e-5},
      {"1e-5", 1e-5},
      {"0.3", 0.3},
      {"  -12.375  ", -12.375},
      {"+1", 1},
      {".5", 0.5},
      {"5.", 5},
      {"-.5e+1", -5},
      {"1E15", 1e15},
      {"1.7976931348623157E308", std::numeric_limits<double>::max()},
      // floatToStr's text of the largest double rounds a hair beyond it.
      {"1.79769313486232E308", std::numeric_limits<double>::max()},
      {"-1.79769313486232E308", -std::numeric_limits<double>::max()},
      {"1.79769313486233E308", std::nullopt},
      {"4.94065645841247E-324", 4.94065645841247e-324},
      {"1e-400", 0.0},  // below the smallest subnormal: the nearest double
      {"000123", 123},
      {"0.30000000000000000000000000000000000001", 0.3},
      {"1e400", std::nullopt},  // beyond the range of a double
      {"-1e400", std::nullopt},
      {"1e99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"e5", std::nullopt},
      {"1,5", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1.5.2", std::nullopt},
      {"1 5", std::nullopt},
      {"\t1", std::nullopt},
      {"++1", std::nullopt},
      {"１", std::nullopt},  // full-width digit
  };
  for (const Case& c : cases) {
    const std::optional<double> got = textToFloat(QString::fromUtf8(c.text));
    EXPECT_EQ(got, c.value) << c.text;
    // 0.0 and -0.0 compare equal, so the check above cannot tell them apart and the sign bit is
    // tested separately.
    if (got && *got == 0) {
      EXPECT_FALSE(std::signbit(*got)) << c.text;
    }
  }
  // Kept out of the table because the loop demands a positive zero; an underflowing negative
  // number keeps its sign.
  EXPECT_TRUE(std::signbit(textToFloat(QStringLiteral("-1e-400")).value()));
}

TEST(NumberText, TextToIntReadsDecimalAndHexWithin32Bits) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // Decimal text must lie in the signed 32-bit range, but hex may fill all 32 bits and is taken as
  // a bit pattern: $FFFFFFFF is -1 and $80000000 the minimum, while $100000000 needs a 33rd bit
  // and is refused. A sign goes before the prefix, so -$10 is -16.
  const std::vector<Case> cases = {
      {"0", 0},
      {"20", 20},
      {" 20", 20},
      {"20 ", 20},
      {"-7", -7},
      {"+7", 7},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"$10", 16},
      {"0x1f", 31},
      {"0XFF", 255},
      {"-$10", -16},
      {"$7FFFFFFF", 2147483647},
      {"$FFFFFFFF", -1},
      {"$80000000", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$100000000", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"$G", std::nullopt},
      {"- 1", std::nullopt},
      {"１", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(textToInt(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(NumberText, StrToConversionsThrowWithTheTextInTheMessage) {
  EXPECT_EQ(strToInt(QStringLiteral(" 20")), 20);
  EXPECT_DOUBLE_EQ(strToFloat(QStringLiteral("1.25")), 1.25);
  struct Case {
    const char* text;
    const char* intMessage;
    const char* floatMessage;
  };
  // The text appears in the message unchanged, including when it is empty or not ASCII.
  const std::vector<Case> cases = {
      {"abc", "'abc' is not a valid integer value", "'abc' is not a valid floating point value"},
      {"", "'' is not a valid integer value", "'' is not a valid floating point value"},
      {"座標", "'座標' is not a valid integer value", "'座標' is not a valid floating point value"},
  };
  for (const Case& c : cases) {
    try {
      strToInt(QString::fromUtf8(c.text));
      // Without this line a conversion that wrongly succeeds would skip the handler and the case
      // would pass unnoticed.
      ADD_FAILURE() << c.text;
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), c.intMessage);
    }
    try {
      strToFloat(QString::fromUtf8(c.text));
      ADD_FAILURE() << c.text;
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), c.floatMessage);
    }
  }
  // Out of range and of the wrong kind are errors too, not just text without digits.
  EXPECT_THROW(strToFloat(QStringLiteral("1e400")), ConversionError);
  EXPECT_THROW(strToInt(QStringLiteral("1.5")), ConversionError);
}

TEST(NumberText, PeriodWhateverTheLocale) {
  // Copied into a string because the buffer setlocale returns may be overwritten by the calls that
  // follow.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  bool comma = false;
  // The same locale goes by different names on different systems, so several are tried. A name
  // that is not installed returns null and leaves the locale as it was.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"}) {
    if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
      comma = true;
      break;
    }
  }
  if (!comma) {
    // A candidate may have been set and then rejected for its decimal point, and the locale
    // belongs to the whole process, so it is put back before the skip leaves the test.
    std::setlocale(LC_ALL, saved.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  EXPECT_EQ(floatToStr(1.5), QStringLiteral("1.5"));
  EXPECT_EQ(floatToStr(1.5e-6), QStringLiteral("1.5E-6"));
  EXPECT_EQ(textToFloat(QStringLiteral("1.5")), 1.5);
  // A decimal comma stays refused even where the current locale uses one.
  EXPECT_EQ(textToFloat(QStringLiteral("1,5")), std::nullopt);
  // Reached even after a failed check, since the EXPECT macros do not leave the test; later tests
  // get the old locale back.
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace rl
