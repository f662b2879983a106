#pragma once
// The windows' font: "ＭＳ Ｐゴシック" at 12 pixels, with IPAPGothic (same
// metrics) standing in where the Windows font is not installed.
#include <QFont>

namespace rl {

void installFontSubstitution();
QFont windowFont();

}  // namespace rl
