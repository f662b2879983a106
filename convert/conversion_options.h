#pragma once
// How one image is read and written beyond the pixels themselves: the white
// rule, speck removal, the correction and the drawing unit. Stored per image
// in its conversion section; a missing key means the exact behaviour, so
// files written by other versions read as before.
#include <optional>

#include <QString>

#include "geometry/coefficients.h"
#include "ink/ink_rows.h"

namespace rl {

class IniFile;

// The drawing unit written as $INSUNITS; None writes no such variable.
enum class DrawingUnit { None, Millimetre, Centimetre, Metre, Inch };

// The value of $INSUNITS for a unit (0 for None).
int InsUnitsCode(DrawingUnit unit);

// What becomes of the ink: every run of a row one LINE, or the centre lines
// of the strokes as LINE, ARC, CIRCLE, POLYLINE and POINT entities.
enum class OutputMode { Runs, Centerline };

// How the reading options are set: per image in the window, per batch on the
// command line.
struct ReadingOptions {
  WhiteRule white;
  int speckSize = 0;  // 0: off
  DrawingUnit unit = DrawingUnit::None;
  OutputMode output = OutputMode::Runs;
  friend bool operator==(const ReadingOptions&, const ReadingOptions&) = default;
};

inline constexpr int kMaxSpeckSize = 10000;

struct ConversionOptions {
  ReadingOptions reading;
  bool correction = false;
  Coefficients coefficients = IdentityCoefficients;
};

// Texts as the settings file and the command line write them:
// "exact", "auto", "adaptive" or the fixed threshold "1".."255".
QString WhiteRuleText(const WhiteRule& rule);
std::optional<WhiteRule> ParseWhiteRule(const QString& text);
// "" (none), "mm", "cm", "m", "inch".
QString DrawingUnitText(DrawingUnit unit);
std::optional<DrawingUnit> ParseDrawingUnit(const QString& text);
// "ラン" (runs) and "中心線" (centre lines) as stored; the command line's
// "runs" and "centerline".
QString OutputModeText(OutputMode mode);
OutputMode ParseOutputMode(const QString& stored);  // anything unknown: runs
std::optional<OutputMode> ParseOutputModeOption(const QString& option);
// "0".."10000".
std::optional<int> ParseSpeckSize(const QString& text);
// Decimal digits only (no sign, blank or hexadecimal), within [low, high].
std::optional<int> ParseDecimal(const QString& text, int low, int high);

// Keys of ConversionSection(imageName). Unreadable values read as their
// default, as a hand-edited number does elsewhere in the file.
inline QString WhiteRuleKey() { return QStringLiteral("白判定"); }
inline QString SpeckSizeKey() { return QStringLiteral("ゴミ除去"); }
inline QString DrawingUnitKey() { return QStringLiteral("単位"); }
inline QString OutputModeKey() { return QStringLiteral("出力"); }

ReadingOptions ReadReadingOptions(const IniFile& ini, const QString& imageName);
// Throws SettingsError.
void WriteReadingOptions(IniFile& ini, const QString& imageName, const ReadingOptions& options);

// Coefficients that give millimetres the right way up from whole dots per
// inch and the height in pixels: A = 25.4 / dpiX, F = −25.4 / dpiY,
// H = (height − 1) · 25.4 / dpiY, the others 0 (extended precision).
Coefficients MillimetreCoefficients(double dpiX, double dpiY, std::int32_t height);

}  // namespace rl
