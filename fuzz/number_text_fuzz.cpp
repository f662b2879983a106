// Number texts. From the input's bytes:
//  - a double x: floatToStr(x) has the documented shape, holds x correctly
//    rounded to 15 significant digits, and for a normal x reads back to a
//    double that prints as the same text;
//  - a text: textToFloat / textToInt agree with a plain reference reading of
//    the grammar, textToInt accepts only what fits 32 bits, and strToInt /
//    strToFloat throw exactly when the Text* forms give nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>

#include "fuzz/fuzz_text.h"
#include "settings/number_text.h"

namespace rl::fuzz {
namespace {

// Significant digits (no leading or trailing zeros) and the decimal exponent
// of the first one.
struct DecimalForm {
  std::string digits;
  int exponent = 0;
  friend bool operator==(const DecimalForm&, const DecimalForm&) = default;
};

DecimalForm Trimmed(std::string digits, int exponent) {
  while (digits.size() > 1 && digits.front() == '0') {
    digits.erase(0, 1);
    --exponent;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, exponent};
}

// The form of a floatToStr text (already checked against the grammar).
DecimalForm Decimal(const std::string& text) {
  const std::string body = text.substr(text.front() == '-' ? 1 : 0);
  const size_t e = body.find('E');
  const std::string mantissa = body.substr(0, e);
  const size_t point = mantissa.find('.');
  const std::string whole = mantissa.substr(0, point);
  const std::string digits = point == std::string::npos ? whole : whole + mantissa.substr(point + 1);
  const int exponent = e == std::string::npos ? 0 : std::stoi(body.substr(e + 1));
  return Trimmed(digits, exponent + static_cast<int>(whole.size()) - 1);
}

// x correctly rounded to 15 significant digits, by the C library.
DecimalForm rounded15(double x) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(x));
  const std::string text = buffer;
  return Trimmed(text.substr(0, 1) + text.substr(2, 14), std::stoi(text.substr(text.find('e') + 1)));
}

void checkFloatText(double x) {
  const QString text = floatToStr(x);
  if (std::isnan(x)) {
    RL_FUZZ_CHECK(text == QLatin1String("NAN"), text);
    return;
  }
  if (std::isinf(x)) {
    RL_FUZZ_CHECK(text == QLatin1String(x < 0 ? "-INF" : "INF"), text);
    return;
  }
  static const std::regex fixed(R"(-?(0|[1-9][0-9]*)(\.[0-9]*[1-9])?)");
  static const std::regex scientific(R"(-?[1-9](\.[0-9]*[1-9])?E-?[1-9][0-9]*)");
  const std::string s = text.toStdString();
  const bool isFixed = std::regex_match(s, fixed);
  RL_FUZZ_CHECK(isFixed || std::regex_match(s, scientific), text);
  if (x != 0) {
    RL_FUZZ_CHECK((s.front() == '-') == (x < 0), text);
    RL_FUZZ_CHECK(Decimal(s) == rounded15(x), text);
  }

  // Rounded to 15 digits, the doubles next to the largest one exceed it
  // (1.79769313486232E308) and read as out of range.
  const std::optional<double> back = textToFloat(text);
  if (!back) {
    RL_FUZZ_CHECK(std::fabs(x) >= 1.797693134862315e308, text);
    return;
  }
  if (x == 0) {
    RL_FUZZ_CHECK(text == QLatin1String("0") && *back == 0, text);
    return;
  }
  // Fixed notation exactly for 1E-4 <= |rounded value| < 1E15.
  const double magnitude = std::fabs(*back);
  RL_FUZZ_CHECK(isFixed == (magnitude >= 1e-4 && magnitude < 1e15), text);
  if (std::fabs(x) < DBL_MIN) return;  // subnormals carry fewer than 15 digits
  RL_FUZZ_CHECK(floatToStr(*back) == text, text + QStringLiteral(" / ") + floatToStr(*back));
}

// Reference readings: the grammar by regular expression, the value by strtod
// and by plain accumulation.
std::optional<double> referenceFloat(const std::string& s) {
  static const std::regex grammar(R"( *[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)? *)");
  if (!std::regex_match(s, grammar)) return std::nullopt;
  errno = 0;
  const double value = std::strtod(s.c_str(), nullptr);
  if (std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<std::int32_t> referenceInt(const std::string& s) {
  static const std::regex grammar(R"( *([+-]?)(\$|0[xX])?([0-9a-fA-F]+) *)");
  std::smatch m;
  if (!std::regex_match(s, m, grammar)) return std::nullopt;
  const bool hex = m[2].matched;
  const std::string digits = m[3];
  if (!hex && digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  unsigned __int128 magnitude = 0;
  for (const char c : digits) {
    const unsigned digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    magnitude = magnitude * (hex ? 16 : 10) + digit;
    if (magnitude > 0x1'0000'0000u) return std::nullopt;
  }
  const bool negative = m[1] == "-";
  if (hex) {
    if (magnitude > 0xFFFF'FFFFu) return std::nullopt;
    const auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  const auto value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

void checkReading(const QString& text) {
  const std::optional<double> f = textToFloat(text);
  const std::optional<std::int32_t> i = textToInt(text);

  bool ascii = true;
  for (const QChar c : text) ascii = ascii && c.unicode() < 0x80;
  const std::string s = text.toStdString();
  const std::optional<double> refF =
      ascii && s.find('\0') == std::string::npos ? referenceFloat(s) : std::nullopt;
  const std::optional<std::int32_t> refI = ascii ? referenceInt(s) : std::nullopt;
  RL_FUZZ_CHECK(f.has_value() == refF.has_value(), dump(text));
  if (f) {
    RL_FUZZ_CHECK(std::isfinite(*f), dump(text));
    RL_FUZZ_CHECK(std::memcmp(&*f, &*refF, sizeof(double)) == 0,
                  dump(text) + QStringLiteral(": %1 / %2").arg(*f, 0, 'g', 17).arg(*refF, 0, 'g', 17));
  }
  RL_FUZZ_CHECK(i == refI, dump(text) + QStringLiteral(": %1 / %2").arg(i.value_or(0)).arg(refI.value_or(0)));

  bool threw = false;
  try {
    RL_FUZZ_CHECK(strToInt(text) == i.value(), dump(text));
  } catch (const ConversionError& e) {
    threw = true;
    RL_FUZZ_CHECK(std::strcmp(e.what(), ("'" + s + "' is not a valid integer value").c_str()) == 0,
                  QString::fromUtf8(e.what()));
  }
  RL_FUZZ_CHECK(threw == !i.has_value(), dump(text));
  threw = false;
  try {
    const double v = strToFloat(text);
    RL_FUZZ_CHECK(std::memcmp(&v, &f.value(), sizeof v) == 0, dump(text));
  } catch (const ConversionError& e) {
    threw = true;
    RL_FUZZ_CHECK(std::strcmp(e.what(), ("'" + s + "' is not a valid floating point value").c_str()) == 0,
                  QString::fromUtf8(e.what()));
  }
  RL_FUZZ_CHECK(threw == !f.has_value(), dump(text));
}

}  // namespace
}  // namespace rl::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace rl::fuzz;
  FuzzedDataProvider in(data, size);
  if (in.ConsumeBool()) {
    double x = 0;
    const std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
    std::memcpy(&x, &bits, sizeof x);
    checkFloatText(x);
  }
  const std::string rest = in.ConsumeRemainingBytesAsString();
  checkReading(QString::fromLatin1(rest.data(), static_cast<qsizetype>(rest.size())));
  checkReading(QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size())));
  return 0;
}
