#pragma once
// An edit for one correction coefficient. The field is narrower than most
// values ("-0.500000", "2000.000000"), so its tooltip always holds the whole
// text, and while the field has no focus its text shows from the start, with
// the sign and the leading digits.
#include <QLineEdit>

namespace rl {

class CoefficientEdit : public QLineEdit {
 public:
  explicit CoefficientEdit(QWidget* parent = nullptr);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace rl
