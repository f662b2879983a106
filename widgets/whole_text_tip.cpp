#include "widgets/whole_text_tip.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace rl {
namespace {

// QLineEdit keeps this much space between its contents rectangle and the text.
constexpr int kTextMargin = 2;

bool fits(const QLineEdit& edit, const QString& text) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.rect = edit.rect();
  option.lineWidth =
      edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  const QMargins margins = edit.textMargins();
  const int room = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit).width() -
                   margins.left() - margins.right() - 2 * kTextMargin;
  return edit.fontMetrics().horizontalAdvance(text) <= room;
}

}  // namespace

void tipWholeTextWhenCut(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textChanged, edit,
                   [edit](const QString& text) { edit->setToolTip(fits(*edit, text) ? QString() : text); });
  edit->setToolTip(fits(*edit, edit->text()) ? QString() : edit->text());
}

}  // namespace rl
