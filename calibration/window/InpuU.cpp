#include "calibration/window/InpuU.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include "calibration/window/IdispU.h"
#include "calibration/window/ui_form.h"
#include "widgets/app_font.h"
#include "widgets/message_box.h"
#include "widgets/whole_text_tip.h"

namespace rl {

TInputF* InputF = nullptr;

TInputF::TInputF(TIdispf& owner, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      owner_(owner) {
  setWindowTitle(tr("入力"));
  setFont(windowFont());
  setFixedSize(249, 71);
  move(210, 152);

  eInX = Place(new QLineEdit(QStringLiteral("eInX"), this), 8, 8, 49, 20);
  eInY = Place(new QLineEdit(QStringLiteral("eInY"), this), 8, 40, 49, 20);
  eInX->setEnabled(false);
  eInY->setEnabled(false);
  eOutX = Place(new QLineEdit(QStringLiteral("eOutX"), this), 72, 8, 121, 20);
  eOutY = Place(new QLineEdit(QStringLiteral("eOutY"), this), 72, 40, 121, 20);
  for (QLineEdit* field : {eInX, eInY, eOutX, eOutY}) tipWholeTextWhenCut(field);
  Button1 = Place(new QPushButton(tr("登録"), this), 200, 8, 41, 25);
  Button2 = Place(new QPushButton(tr("削除"), this), 200, 40, 41, 25);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

  owner_.setEntryDialog(this);
}

EntryFields TInputF::fields() const {
  return EntryFields{windowTitle(), eInX->text(), eInY->text(), eOutX->text(), eOutY->text()};
}

void TInputF::setFields(const EntryFields& fields) {
  setWindowTitle(fields.title);
  eInX->setText(fields.inX);
  eInY->setText(fields.inY);
  eOutX->setText(fields.outX);
  eOutY->setText(fields.outY);
}

void TInputF::showInFront() {
  show();
  raise();
  activateWindow();
}

void TInputF::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TInputF::Button1Click() {
  reportErrors(
      [this] {
        // The texts go over unparsed. Without a returned row the dialog stays open with its input.
        const std::optional<std::int32_t> row = owner_.registerPoint(fields());
        if (!row) return;
        setWindowTitle(QString::number(*row));
        hide();
      },
      this);
}

void TInputF::Button2Click() {
  reportErrors(
      [this] {
        const std::int32_t row = ControlPointTable::rowFromTitle(windowTitle());
        if (showMessage(MessageKind::Question, tr("本当に削除しますか？"), this) != QMessageBox::Yes) return;
        // After the delete the row number names the point that moved up into
        // that row, or none: the dialog goes, and whatever shows it next
        // registers a new point instead of writing over that one. So also
        // when the table changed but saving it failed.
        const auto forget = qScopeGuard([this] {
          setWindowTitle(QString::number(owner_.Table().PointCount() + 1));
          hide();
        });
        owner_.deletePoint(row);
      },
      this);
}

}  // namespace rl
