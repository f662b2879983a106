#pragma once
// Fields narrower than what they may hold (file names, typed coordinates):
// while a field's text does not fit, its tooltip holds the whole text; a text
// that fits shows no tooltip.
class QLineEdit;

namespace rl {

void tipWholeTextWhenCut(QLineEdit* edit);

}  // namespace rl
