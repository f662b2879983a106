#pragma once
// The tables of the choices the settings file and the command line share
// (record/choice_table.h): the output mode, the drawing unit, the
// calibration's transform kind, the words of the white rule and of the speck
// size, what becomes of text, and the layers.
#include "geometry/transform.h"
#include "record/choice_table.h"
#include "record/reading_options.h"

namespace rl {

ChoiceTable<OutputMode> outputModeChoices();
// None last: "none" is its word, "" its stored text, なし its label.
ChoiceTable<DrawingUnit> drawingUnitChoices();
ChoiceTable<TransformKind> transformChoices();  // stored as the window's 変換式 labels

// The white rule's kinds named by a word alone; a fixed threshold is its
// number, and adaptive may carry its share ("adaptive:P").
ChoiceTable<WhiteRuleKind> whiteRuleWordChoices();
// Any kind's row, the fixed threshold's too (its word "N" only as the help
// names it), and every kind in the order the window and --white's help list
// them.
const Choice<WhiteRuleKind>& whiteRuleChoice(WhiteRuleKind kind);
std::span<const WhiteRuleKind> whiteRuleKinds();

// The speck size's one word, auto (kSpeckSizeFromSheet); any other size is
// its number.
ChoiceTable<int> speckSizeWordChoices();

// --text and 文字: whether text is read as TEXT (true) or traced (false).
ChoiceTable<bool> textReadChoices();

// --layers and 画層: which layers a traced sheet's entities go on.
ChoiceTable<LayerMode> layerModeChoices();

}  // namespace rl
