#pragma once
// The reading options kept per image: the white rule, speck removal, the
// drawing unit, the output mode, whether text is read and the layers, with the texts the settings file and
// the command line write them in. A missing value means the exact behaviour, so files written by other
// versions read as before; record/image_record.h refuses one that cannot be read.
#include <QString>
#include <optional>

#include "ink/ink_rows.h"
#include "ink/sheet_specks.h"
#include "ink/white_rule.h"

namespace rl {

// The drawing unit written as $INSUNITS; None writes no such variable.
enum class DrawingUnit { None, Millimetre, Centimetre, Metre, Inch };

// The value of $INSUNITS for a unit (0 for None).
int insUnitsCode(DrawingUnit unit);

// What becomes of the ink: every run of a row one LINE, or the centre lines
// of the strokes as LINE, ARC, CIRCLE, POLYLINE and POINT entities.
enum class OutputMode { Runs, Centerline };

// Which layers a traced sheet's entities go on: all on "0", or by pen
// (stroke width), by colour, or by both (layers/). The runs stay on "0".
enum class LayerMode { None, Pen, Colour, PenAndColour };

// How the reading options are set: per image in the window, per batch on the
// command line.
struct ReadingOptions {
  WhiteRule white;
  int speckSize = 0;  // 0: off; kSpeckSizeFromSheet: chosen from the sheet (ink/ink_rows.h, sheetSpecks)
  DrawingUnit unit = DrawingUnit::None;
  OutputMode output = OutputMode::Runs;
  // Strings read as TEXT, in the centre-line mode only (text/read_text.h).
  bool readText = false;
  // The centre-line mode only.
  LayerMode layers = LayerMode::None;
  friend bool operator==(const ReadingOptions&, const ReadingOptions&) = default;
};

// The options a batch sets over the default (or an image's stored) ones;
// unset ones are left as they are.
struct ReadingOverrides {
  std::optional<WhiteRule> white;
  std::optional<int> speckSize;
  std::optional<DrawingUnit> unit;
  std::optional<OutputMode> output;
  std::optional<bool> readText;
  std::optional<LayerMode> layers;
  void apply(ReadingOptions& reading) const;
  friend bool operator==(const ReadingOverrides&, const ReadingOverrides&) = default;
};

inline constexpr int kMaxSpeckSize = 10000;
inline constexpr int kSpeckSizeFromSheet = -1;

// Texts as the settings file and the command line write them:
// "exact", "auto", "adaptive" (the share 15 %), "adaptive:P" (P 1..50),
// "local" or the fixed threshold "1".."255".
QString whiteRuleText(const WhiteRule& rule);
std::optional<WhiteRule> parseWhiteRule(const QString& text);
// "" (none), "mm", "cm", "m", "inch".
QString drawingUnitText(DrawingUnit unit);
std::optional<DrawingUnit> parseDrawingUnit(const QString& text);
// "ラン" (runs) and "中心線" (centre lines) as stored; the command line's
// "runs" and "centerline".
QString outputModeText(OutputMode mode);
std::optional<OutputMode> parseOutputMode(const QString& stored);
std::optional<OutputMode> parseOutputModeOption(const QString& option);
// Whether text is read: "認識" as stored; anything else, or nothing, reads
// as off (no stored text is refused).
QString textReadingText(bool readText);
bool parseTextReading(const QString& stored);
// The layers as stored (missing or empty: none), from layerModeChoices.
QString layerModeText(LayerMode mode);
std::optional<LayerMode> parseLayerMode(const QString& stored);
// "0".."10000", or "auto" (kSpeckSizeFromSheet).
QString speckSizeText(int size);
std::optional<int> parseSpeckSize(const QString& text);
// Decimal digits only (no sign, blank or hexadecimal), within [low, high].
std::optional<int> parseDecimal(const QString& text, int low, int high);

}  // namespace rl
