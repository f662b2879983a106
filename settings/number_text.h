#pragma once
// Number <-> text conversions of the settings file and of the windows' cells,
// always with a period as decimal separator whatever the locale.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "fault/fault.h"

namespace rl {

// A text that an operation needs as a number and that is none:
// "'abc' is not a valid floating point value", for people
// "'abc' は正しい浮動小数点数値ではありません".
class ConversionError : public Fault {
 public:
  ConversionError(const std::string& cause, const std::string& userText)
      : Fault(FaultKind::Usage, cause, userText) {}
};

// General form with at most 15 significant digits: the value rounded to 15
// significant digits, trailing zeros dropped; fixed notation from 0.0001 up to
// below 1E15 in magnitude, else scientific with an unsigned positive exponent:
// 1, 0.5, -0.000123, 1E-5, 1.5E-6, 0.333333333333333, 1E15. Zero (either
// sign) is 0; NaN and infinities are NAN, INF and -INF.
QString floatToStr(double value);

// Optional sign, digits with an optional period (".5" and "5." read),
// optional exponent (E or e, optional sign, digits); blanks around it
// allowed. nullopt when the text is no such number ("1e", "1,5", "0x10",
// "inf", "nan") or lies beyond the range of a double; a value too small for a
// double reads as the nearest one (0 or a subnormal).
std::optional<double> textToFloat(const QString& text);

// Optional sign, then decimal digits, or hexadecimal digits after "$", "0x"
// or "0X"; blanks around it allowed. A decimal value must lie within the
// 32-bit signed range; a hexadecimal one may use all 32 bits ("$FFFFFFFF" is
// -1). nullopt otherwise.
std::optional<std::int32_t> textToInt(const QString& text);

// As above, but a text that is no number throws ConversionError with the
// messages "'abc' is not a valid integer value" and
// "'abc' is not a valid floating point value" (the text as given, UTF-8).
std::int32_t strToInt(const QString& text);
double strToFloat(const QString& text);

}  // namespace rl
