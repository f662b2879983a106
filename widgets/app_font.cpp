/*
 * Sets the window font at a fixed 12 pixels and registers two substitute families for systems that
 * lack the wanted one.
 */
#include "widgets/app_font.h"

#include <QStringList>

namespace rl {
namespace {
const QString kFamily = QStringLiteral("ＭＳ Ｐゴシック");
}

void installFontSubstitution() {
  QFont::insertSubstitutions(kFamily, QStringList()
                                          << QStringLiteral("IPAPGothic") << QStringLiteral("IPAPゴシック"));
}

QFont windowFont() {
  QFont font(kFamily);
  font.setPixelSize(12);
  return font;
}

}  // namespace rl
