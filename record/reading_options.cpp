#include "record/reading_options.h"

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
  return 0;
}

QString whiteRuleText(const WhiteRule& rule) {
  switch (rule.kind) {
    case WhiteRuleKind::Exact:
      return QStringLiteral("exact");
    case WhiteRuleKind::Fixed:
      return QString::number(rule.threshold);
    case WhiteRuleKind::Automatic:
      return QStringLiteral("auto");
    case WhiteRuleKind::Adaptive:
      // The usual share keeps the text earlier versions wrote.
      return rule.percent == kAdaptivePercent ? QStringLiteral("adaptive")
                                              : QStringLiteral("adaptive:%1").arg(rule.percent);
    case WhiteRuleKind::Local:
      return QStringLiteral("local");
  }
  return QStringLiteral("exact");
}

std::optional<int> parseDecimal(const QString& text, int low, int high) {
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
  if (t == u"exact") return WhiteRule{WhiteRuleKind::Exact};
  if (t == u"auto") return WhiteRule{WhiteRuleKind::Automatic};
  if (t == u"adaptive") return WhiteRule{WhiteRuleKind::Adaptive};
  if (t.startsWith(u"adaptive:")) {
    const auto p = parseDecimal(t.mid(9), kMinAdaptivePercent, kMaxAdaptivePercent);
    if (!p) return std::nullopt;
    WhiteRule rule{WhiteRuleKind::Adaptive};
    rule.percent = *p;
    return rule;
  }
  if (t == u"local") return WhiteRule{WhiteRuleKind::Local};
  if (const auto n = parseDecimal(t, 1, 255)) return WhiteRule{WhiteRuleKind::Fixed, *n};
  return std::nullopt;
}

QString drawingUnitText(DrawingUnit unit) {
  switch (unit) {
    case DrawingUnit::None:
      return QString();
    case DrawingUnit::Millimetre:
      return QStringLiteral("mm");
    case DrawingUnit::Centimetre:
      return QStringLiteral("cm");
    case DrawingUnit::Metre:
      return QStringLiteral("m");
    case DrawingUnit::Inch:
      return QStringLiteral("inch");
  }
  return QString();
}

std::optional<DrawingUnit> parseDrawingUnit(const QString& text) {
  const QString t = text.trimmed().toLower();
  for (DrawingUnit u : {DrawingUnit::None, DrawingUnit::Millimetre, DrawingUnit::Centimetre,
                        DrawingUnit::Metre, DrawingUnit::Inch})
    if (t == drawingUnitText(u)) return u;
  return std::nullopt;
}

QString outputModeText(OutputMode mode) {
  return mode == OutputMode::Centerline ? QStringLiteral("中心線") : QStringLiteral("ラン");
}

std::optional<OutputMode> parseOutputMode(const QString& stored) {
  const QString t = stored.trimmed();
  if (t == outputModeText(OutputMode::Runs)) return OutputMode::Runs;
  if (t == outputModeText(OutputMode::Centerline)) return OutputMode::Centerline;
  return std::nullopt;
}

std::optional<OutputMode> parseOutputModeOption(const QString& option) {
  const QString t = option.trimmed().toLower();
  if (t == u"runs") return OutputMode::Runs;
  if (t == u"centerline") return OutputMode::Centerline;
  return std::nullopt;
}

QString textReadingText(bool readText) { return readText ? QStringLiteral("認識") : QStringLiteral("なし"); }

bool parseTextReading(const QString& stored) { return stored.trimmed() == textReadingText(true); }

QString speckSizeText(int size) {
  return size == kSpeckSizeFromSheet ? QStringLiteral("auto") : QString::number(size);
}

std::optional<int> parseSpeckSize(const QString& text) {
  const QString t = text.trimmed();
  if (t.toLower() == u"auto") return kSpeckSizeFromSheet;
  return parseDecimal(t, 0, kMaxSpeckSize);
}

}  // namespace rl
