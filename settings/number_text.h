#pragma once
// Number <-> text conversions of the settings file and of the windows' cells,
// always with a period as decimal separator whatever the locale.
#include <cstdint>
#include <optional>
#include <stdexcept>

#include <QString>

namespace rl {

// A text that an operation needs as a number and that is none.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// General form with at most 15 significant digits: 1, 0.5, -0.000123, 1E-5,
// 1.5E-6, 0.333333333333333, 1E15.
QString FloatToStr(double value);

// Optional sign, digits with an optional period, optional exponent (E or e,
// optional sign, digits); surrounding blanks allowed. nullopt when the text is
// no number or lies beyond the range of a double.
std::optional<double> TextToFloat(const QString& text);

// Optional sign, then decimal digits, or hexadecimal after "$" or "0x"; the
// result must fit 32 bits. nullopt otherwise.
std::optional<std::int32_t> TextToInt(const QString& text);

// As above, but a text that is no number throws ConversionError with the
// messages "'abc' is not a valid integer value" and
// "'abc' is not a valid floating point value".
std::int32_t StrToInt(const QString& text);
double StrToFloat(const QString& text);

}  // namespace rl
