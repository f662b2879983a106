#pragma once
// The entry dialog: shows one control point (its row number as the title, the
// image position read-only, the world position to type) and registers or
// deletes it in the calibration window's table. Stays on top; created hidden
// and kept for the whole run, so it shows again what it last held.
#include <QString>
#include <QWidget>

#include "calibration/point_table.h"

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace rl {

class TIdispf;

class TInputF : public QWidget {
  Q_OBJECT

 public:
  // Announces itself to owner, whose table it works on.
  explicit TInputF(TIdispf& owner, QWidget* parent = nullptr);

  QLineEdit* eInX;
  QLineEdit* eInY;
  QLineEdit* eOutX;
  QLineEdit* eOutY;
  QPushButton* Button1;
  QPushButton* Button2;

  // The title and the four fields.
  EntryFields fields() const;
  void setFields(const EntryFields& fields);
  // Shown without being modal, in front of the other windows.
  void showInFront();

  // "登録": register the point under the row the title names, then hide.
  void Button1Click();
  // "削除": after confirmation, delete the point the title names; then the
  // dialog hides, its title turned into the next new point's row number.
  void Button2Click();

 protected:
  // Esc dismisses the dialog, as its close icon does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TIdispf& owner_;
};

extern TInputF* InputF;

}  // namespace rl
