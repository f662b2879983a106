#include "calibration/window/CoefficientEdit.h"

namespace rl {

CoefficientEdit::CoefficientEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
    setToolTip(text);
    // A text set from outside (loading, a compute) leaves the cursor at its end.
    if (!hasFocus()) setCursorPosition(0);
  });
}

void CoefficientEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  setCursorPosition(0);
}

}  // namespace rl
