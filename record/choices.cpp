#include "record/choices.h"

#include <QtGlobal>

namespace rl {

QString joinedWords(const QStringList& words) {
  if (words.size() < 2) return words.join(QString());
  return words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + words.last();
}

namespace {

constexpr Choice<OutputMode> kOutputModes[] = {
    {OutputMode::Runs, "ラン", "runs", "every run of ink pixels of a row one LINE",
     QT_TRANSLATE_NOOP("rl::ReadingOptionsDialog", "ラン(&R)")},
    {OutputMode::Centerline, "中心線", "centerline",
     "the centre line of each stroke as one LINE, ARC, CIRCLE, POLYLINE or POINT",
     QT_TRANSLATE_NOOP("rl::ReadingOptionsDialog", "中心線(&C)")},
};

constexpr Choice<DrawingUnit> kDrawingUnits[] = {
    {DrawingUnit::Millimetre, "mm", "mm", ""},
    {DrawingUnit::Centimetre, "cm", "cm", ""},
    {DrawingUnit::Metre, "m", "m", ""},
    {DrawingUnit::Inch, "inch", "inch", ""},
    {DrawingUnit::None, "", "none", "", QT_TRANSLATE_NOOP("rl::ReadingOptionsDialog", "なし")},
};

// The calibration window's 変換式 lists them in TransformKind order.
constexpr Choice<TransformKind> kTransforms[] = {
    {TransformKind::Similarity, "相似", "similarity", "2+ points", QT_TRANSLATE_NOOP("rl::TIdispf", "相似")},
    {TransformKind::Affine, "アフィン", "affine", "3+", QT_TRANSLATE_NOOP("rl::TIdispf", "アフィン")},
    {TransformKind::Projective, "射影", "projective", "4+", QT_TRANSLATE_NOOP("rl::TIdispf", "射影")},
    {TransformKind::Bilinear, "双一次", "bilinear", "through the first four enabled points",
     QT_TRANSLATE_NOOP("rl::TIdispf", "双一次")},
    {TransformKind::BilinearLeastSquares, "双一次（最小二乗）", "bilinear-lsq", "least squares, 4+",
     QT_TRANSLATE_NOOP("rl::TIdispf", "双一次（最小二乗）")},
};

constexpr Choice<WhiteRuleKind> kWhiteRuleWords[] = {
    {WhiteRuleKind::Exact, "exact", "exact", "only 255, 255, 255",
     QT_TRANSLATE_NOOP("rl::ReadingOptionsDialog", "完全な白のみ(&E)")},
    {WhiteRuleKind::Automatic, "auto", "auto", "N chosen per sheet",
     QT_TRANSLATE_NOOP("rl::ReadingOptionsDialog", "しきい値を自動で決める(&A)")},
    {WhiteRuleKind::Adaptive, "adaptive", "adaptive",
     "at most P % darker than the neighbourhood's mean, P 1 to 50, 15 when not given",
     QT_TRANSLATE_NOOP("rl::ReadingOptionsDialog", "周囲の明るさに合わせる(&D)")},
    {WhiteRuleKind::Local, "local", "local", "against the paper and ink around each pixel",
     QT_TRANSLATE_NOOP("rl::ReadingOptionsDialog", "周囲に合わせて自動(&L)")},
};
constexpr WhiteRuleKind kWhiteRuleKinds[] = {WhiteRuleKind::Exact, WhiteRuleKind::Fixed,
                                             WhiteRuleKind::Automatic, WhiteRuleKind::Adaptive,
                                             WhiteRuleKind::Local};
// Stored and given as its number; "N" stands for it in the help.
constexpr Choice<WhiteRuleKind> kFixedWhiteRule{
    WhiteRuleKind::Fixed, "", "N", "lightness at least N, 1 to 255",
    QT_TRANSLATE_NOOP("rl::ReadingOptionsDialog", "明るさがしきい値以上(&F)")};

constexpr Choice<int> kSpeckSizeWords[] = {
    {kSpeckSizeFromSheet, "auto", "auto", "the size from the strokes' width on each sheet"},
};

constexpr Choice<bool> kTextRead[] = {
    {false, "なし", "none", "traced as strokes"},
    {true, "認識", "read",
     "each string read with Tesseract into one TEXT; what is read with too little confidence stays traced"},
};

constexpr Choice<LayerMode> kLayerModes[] = {
    {LayerMode::None, "なし", "none", "every entity on layer 0",
     QT_TRANSLATE_NOOP("rl::ReadingOptionsDialog", "なし")},
    {LayerMode::Pen, "線幅", "pen",
     "the sheet's stroke widths sorted into pens, each its own layer named after its width, PEN-0.35 or "
     "PEN-5PX; fills on FILL, dots on DOTS, text on TEXT; dashed, dash-dot and dotted lines and circles one "
     "entity each in the linetype DASHED, CENTER, PHANTOM or DOT",
     QT_TRANSLATE_NOOP("rl::ReadingOptionsDialog", "線幅別")},
    {LayerMode::Colour, "色", "colour",
     "the ink's colours found on the sheet, each its own layer, RED, BLUE, BLACK",
     QT_TRANSLATE_NOOP("rl::ReadingOptionsDialog", "色別")},
    {LayerMode::PenAndColour, "線幅と色", "pen+colour", "each ink's pens, RED-PEN-0.35",
     QT_TRANSLATE_NOOP("rl::ReadingOptionsDialog", "線幅・色別")},
};

}  // namespace

ChoiceTable<OutputMode> outputModeChoices() { return kOutputModes; }
ChoiceTable<DrawingUnit> drawingUnitChoices() { return kDrawingUnits; }
ChoiceTable<TransformKind> transformChoices() { return kTransforms; }
ChoiceTable<WhiteRuleKind> whiteRuleWordChoices() { return kWhiteRuleWords; }
std::span<const WhiteRuleKind> whiteRuleKinds() { return kWhiteRuleKinds; }
const Choice<WhiteRuleKind>& whiteRuleChoice(WhiteRuleKind kind) {
  return kind == WhiteRuleKind::Fixed ? kFixedWhiteRule : choiceOf(whiteRuleWordChoices(), kind);
}
ChoiceTable<int> speckSizeWordChoices() { return kSpeckSizeWords; }
ChoiceTable<bool> textReadChoices() { return kTextRead; }
ChoiceTable<LayerMode> layerModeChoices() { return kLayerModes; }

}  // namespace rl
