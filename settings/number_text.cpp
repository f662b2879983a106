/*
 * Writes doubles as text and reads doubles and 32-bit integers from it, independent of the process
 * locale. floatToStr takes rounded digits from to_chars and lays them out itself. Both parsers
 * first trim blanks and refuse non-ASCII text; textToFloat then checks the grammar before
 * from_chars computes the value, while textToInt adds up the digits itself. They report failure as
 * nullopt, which strToInt and strToFloat turn into a ConversionError.
 */
#include "settings/number_text.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace rl {
namespace {

// In its normal range a double preserves any decimal of 15 significant digits, and rounding to
// that many hides binary noise: 0.1 + 0.2 prints as 0.3.
constexpr int kSignificantDigits = 15;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The ASCII text without surrounding blanks; nullopt for any other character,
// which no number can hold.
std::optional<std::string> asciiTrimmed(const QString& text) {
  // Only the space character is trimmed; a tab stays in the text and makes both parsers refuse it.
  qsizetype from = 0;
  qsizetype to = text.size();
  while (from < to && text[from] == QLatin1Char(' ')) ++from;
  while (to > from && text[to - 1] == QLatin1Char(' ')) --to;
  std::string out;
  out.reserve(static_cast<size_t>(to - from));
  for (qsizetype i = from; i < to; ++i) {
    const char16_t c = text[i].unicode();
    if (c >= 0x80) return std::nullopt;
    out += static_cast<char>(c);
  }
  return out;
}

// Checks the float grammar; returns the decimal order of the leading non-zero
// digit plus the exponent (saturated), used to tell overflow from underflow.
std::optional<long> checkFloatGrammar(std::string_view s) {
  // An order of n puts a non-zero value from 10^(n-1) up to below 10^n: 123.4 gives 3, 0.05 gives
  // -1 and 0.05e3 gives 2.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  long order = 0;
  bool seenNonZero = false;
  for (; i < s.size() && isDigit(s[i]); ++i, ++digits) {
    if (seenNonZero || s[i] != '0') {
      seenNonZero = true;
      ++order;
    }
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && isDigit(s[i]); ++i, ++digits) {
      if (!seenNonZero) {
        if (s[i] == '0')
          --order;
        else
          seenNonZero = true;
      }
    }
  }
  // Digits on both sides of the period count together: "5." and ".5" pass, while ".", a lone sign
  // and empty text do not.
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    if (i == s.size()) return std::nullopt;
    long exponent = 0;
    // The exponent stops growing once it reaches a million, so a long run of digits cannot
    // overflow it, yet all of them are consumed.
    for (; i < s.size() && isDigit(s[i]); ++i)
      if (exponent < 1'000'000) exponent = exponent * 10 + (s[i] - '0');
    order += negative ? -exponent : exponent;
  }
  if (i != s.size()) return std::nullopt;
  return order;
}

ConversionError notANumber(const QString& text, const char* what, const char* japanese) {
  const std::string quoted = "'" + text.toStdString() + "'";
  return ConversionError(quoted + " is not a valid " + what,
                         quoted + " は正しい" + japanese + "ではありません");
}

}  // namespace

QString floatToStr(double value) {
  // textToFloat refuses NAN and INF, so these texts do not read back as numbers.
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  if (value == 0) return QStringLiteral("0");

  // d.dddddddddddddde±x, correctly rounded to 15 significant digits.
  char buffer[40];
  const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value,
                                               std::chars_format::scientific, kSignificantDigits - 1);
  const std::string_view sci(buffer, static_cast<size_t>(r.ptr - buffer));
  const bool negative = sci.front() == '-';
  const size_t e = sci.find('e');
  std::string digits;
  for (const char c : sci.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
    if (isDigit(c)) digits += c;
  // Taken from the rounded text, since rounding can raise the exponent: 999999999999999.9 becomes
  // 1.00000000000000e+15 and is written as 1E15.
  int exponent = 0;
  const std::string_view expText = sci.substr(e + 1);
  std::from_chars(expText.data() + (expText.front() == '+' ? 1 : 0), expText.data() + expText.size(),
                  exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int count = static_cast<int>(digits.size());

  std::string out = negative ? "-" : "";
  if (exponent >= -4 && exponent < 15) {
    if (exponent < 0) {
      // 0.00123 has digits 123 and exponent -3, so two zeros follow the period.
      out += "0.";
      out.append(static_cast<size_t>(-exponent - 1), '0');
      out += digits;
    } else if (count <= exponent + 1) {
      // 1200 has digits 12 and exponent 3, so two zeros are put back.
      out += digits;
      out.append(static_cast<size_t>(exponent + 1 - count), '0');
    } else {
      out += digits.substr(0, static_cast<size_t>(exponent + 1));
      out += '.';
      out += digits.substr(static_cast<size_t>(exponent + 1));
    }
  } else {
    out += digits[0];
    if (count > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'E';
    out += std::to_string(exponent);
  }
  return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

// The 15-digit text of the largest double.
constexpr long double kLargestWrittenDouble = 1.79769313486232e308L;

std::optional<double> textToFloat(const QString& text) {
  const std::optional<std::string> ascii = asciiTrimmed(text);
  if (!ascii) return std::nullopt;
  // Checked first because from_chars would accept "inf" and "nan".
  const std::optional<long> order = checkFloatGrammar(*ascii);
  if (!order) return std::nullopt;
  // from_chars takes no "+" sign.
  std::string_view number = *ascii;
  // The grammar check ensured a digit, so number is not empty, even once the sign is cut.
  if (number.front() == '+') number.remove_prefix(1);
  double value = 0;
  const std::from_chars_result r = std::from_chars(number.data(), number.data() + number.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars reports too large and too small alike. 1e-400 has order -399 and becomes a zero
    // with its sign; 1e400 has order 401 and goes on.
    if (*order <= 0) return number.front() == '-' ? -0.0 : 0.0;
    // floatToStr writes the largest doubles as 1.79769313486232E308, a hair
    // above them: such a text still means the largest double.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
    // The C locale keeps the period as decimal separator whatever the process uses.
    // 1.79769313486232E308 passes the next test, 1.8E308 does not.
    const long double wide = ::strtold_l(ascii->c_str(), nullptr, c);
    if (std::fabs(wide) > kLargestWrittenDouble) return std::nullopt;  // beyond the largest double
    return std::copysign(std::numeric_limits<double>::max(), static_cast<double>(wide));
  }
  if (r.ec != std::errc() || r.ptr != number.data() + number.size()) return std::nullopt;
  return value;
}

std::optional<std::int32_t> textToInt(const QString& text) {
  const std::optional<std::string> ascii = asciiTrimmed(text);
  if (!ascii) return std::nullopt;
  std::string_view s = *ascii;
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (s.starts_with('$')) {
    base = 16;
    s.remove_prefix(1);
  } else if (s.starts_with("0x") || s.starts_with("0X")) {
    base = 16;
    s.remove_prefix(2);
  }
  // A lone sign, "$" or "0x" ends here.
  if (s.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  // A negative decimal may go one further, to 2147483648. Testing against the limit after each
  // digit keeps the 64-bit magnitude from overflowing, however long the text.
  const std::uint64_t limit = base == 16 ? 0xFFFF'FFFFu : (negative ? 0x8000'0000u : 0x7FFF'FFFFu);
  for (const char c : s) {
    int digit = -1;
    if (isDigit(c))
      digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (magnitude > limit) return std::nullopt;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
  // Unsigned negation wraps instead of overflowing: 0x80000000 stays as it is and becomes
  // -2147483648, and "-$FFFFFFFF" gives 1.
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

std::int32_t strToInt(const QString& text) {
  // The condition tests whether there is a value, not the value itself, so "0" returns 0 instead
  // of throwing.
  if (const std::optional<std::int32_t> value = textToInt(text)) return *value;
  throw notANumber(text, "integer value", "整数値");
}

double strToFloat(const QString& text) {
  if (const std::optional<double> value = textToFloat(text)) return *value;
  throw notANumber(text, "floating point value", "浮動小数点数値");
}

}  // namespace rl
