#include "record/reading_options.h"

#include "record/choices.h"

namespace rl {

int insUnitsCode(DrawingUnit unit) {
  switch (unit) {
    case DrawingUnit::None:
      return 0;
    case DrawingUnit::Inch:
      return 1;
    case DrawingUnit::Millimetre:
      return 4;
    case DrawingUnit::Centimetre:
      return 5;
    case DrawingUnit::Metre:
      return 6;
  }
  // Reached only by a value outside the enumerators; with no default label above, a compiler can
  // warn when a new unit is left out.
  return 0;
}

void ReadingOverrides::apply(ReadingOptions& reading) const {
  if (white) reading.white = *white;
  if (speckSize) reading.speckSize = *speckSize;
  if (unit) reading.unit = *unit;
  if (output) reading.output = *output;
  if (readText) reading.readText = *readText;
  if (layers) reading.layers = *layers;
}

QString layerModeText(LayerMode mode) { return storedText(layerModeChoices(), mode); }

std::optional<LayerMode> parseLayerMode(const QString& stored) {
  const QString text = stored.trimmed();
  if (text.isEmpty()) return LayerMode::None;
  return choiceOfStored(layerModeChoices(), text);
}

QString whiteRuleText(const WhiteRule& rule) {
  if (rule.kind == WhiteRuleKind::Fixed) return QString::number(rule.threshold);
  const QString word = storedText(whiteRuleWordChoices(), rule.kind);
  // The usual share keeps the text earlier versions wrote.
  if (rule.kind == WhiteRuleKind::Adaptive && rule.percent != kAdaptivePercent)
    return QStringLiteral("%1:%2").arg(word).arg(rule.percent);
  return word;
}

std::optional<int> parseDecimal(const QString& text, int low, int high) {
  // Nine digits give at most 999999999, which fits a 32-bit int, so the sum below cannot overflow
  // before the range is checked.
  if (text.isEmpty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<WhiteRule> parseWhiteRule(const QString& text) {
  const QString t = text.trimmed().toLower();
  if (const auto kind = choiceOfStored(whiteRuleWordChoices(), t)) return WhiteRule{*kind};
  const QString adaptive = storedText(whiteRuleWordChoices(), WhiteRuleKind::Adaptive) + u':';
  if (t.startsWith(adaptive)) {
    const auto p = parseDecimal(t.mid(adaptive.size()), kMinAdaptivePercent, kMaxAdaptivePercent);
    if (!p) return std::nullopt;
    WhiteRule rule{WhiteRuleKind::Adaptive};
    rule.percent = *p;
    return rule;
  }
  if (const auto n = parseDecimal(t, 1, 255)) return WhiteRule{WhiteRuleKind::Fixed, *n};
  return std::nullopt;
}

QString drawingUnitText(DrawingUnit unit) { return storedText(drawingUnitChoices(), unit); }

std::optional<DrawingUnit> parseDrawingUnit(const QString& text) {
  return choiceOfStored(drawingUnitChoices(), text.trimmed().toLower());
}

QString outputModeText(OutputMode mode) { return storedText(outputModeChoices(), mode); }

std::optional<OutputMode> parseOutputMode(const QString& stored) {
  return choiceOfStored(outputModeChoices(), stored.trimmed());
}

std::optional<OutputMode> parseOutputModeOption(const QString& option) {
  return choiceOfWord(outputModeChoices(), option.trimmed().toLower());
}

QString textReadingText(bool readText) { return storedText(textReadChoices(), readText); }

bool parseTextReading(const QString& stored) { return stored.trimmed() == textReadingText(true); }

QString speckSizeText(int size) {
  return size == kSpeckSizeFromSheet ? storedText(speckSizeWordChoices(), size) : QString::number(size);
}

std::optional<int> parseSpeckSize(const QString& text) {
  const QString t = text.trimmed();
  if (const auto word = choiceOfStored(speckSizeWordChoices(), t.toLower())) return word;
  return parseDecimal(t, 0, kMaxSpeckSize);
}

}  // namespace rl
