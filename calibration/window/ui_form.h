#pragma once
// Small helpers shared by the calibration windows' forms.
#include <QCoreApplication>
#include <QRect>
#include <QString>

namespace rl {

// Puts a control at its design place (left, top, width, height in the parent's
// client pixels) and hands it back.
template <typename W>
W* Place(W* widget, int left, int top, int width, int height) {
  widget->setGeometry(left, top, width, height);
  return widget;
}

// The view's tooltip, also the status bar's first text.
inline QString moveHint() {
  return QCoreApplication::translate("rl::CalibrationView",
                                     "移動は、左ボタンを押しながらドラッグ、拡大縮小は、ホイール");
}

}  // namespace rl
