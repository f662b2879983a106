#pragma once
// The scene that the journey test and the screenshots share: a small scanned
// plan with five cross marks at known pixels, the program's three windows
// wired as the program wires them, and the user's gestures on them.
//
// The marks' world coordinates follow X = 0.5·x + 100, Y = −0.5·y + 2000,
// except the fifth (a check point), whose typed position is 3 right and 4 up
// of the true one, so that its residual is 5. The four control points sit
// where the solve comes out exact to the last bit: at many other places the
// elimination's rounding leaves a coefficient such as −6E-17, which shows as
// "-0.000000" and is stored as such when the program ends.
#include <QImage>
#include <QPoint>
#include <QString>
#include <array>

#include "app/program_windows.h"

namespace journey {

struct Mark {
  QPoint pixel;  // the cross's centre, image pixels
  QString worldX;
  QString worldY;
};

// The four control points, then the check point.
const std::array<Mark, 5>& Marks();

// 400 × 300, white; a cross of 7 × 7 pixels at every mark; a rectangle
// outline (a room) from column 80 to 239 and row 100 to 200.
QImage drawScan();

using rl::ProgramWindows;

// Where image pixel p lies in the calibration view, rounded to view pixels,
// by the mapping of the view's current rectangle.
QPoint viewPositionOf(const rl::TIdispf& calibration, QPoint p);

// A right press and release at view position v: the press prepares the entry
// dialog, the release opens the popup menu.
void rightClick(rl::TIdispf& calibration, QPoint v);
// Clicks "新点追加" in the open popup menu.
void chooseAddNewPoint(rl::TIdispf& calibration);
// Types the world position into the entry dialog.
void typeWorld(rl::TInputF& entry, const QString& x, const QString& y);

}  // namespace journey
