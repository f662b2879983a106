#pragma once
// The application object: an error that reaches the event loop is shown in
// the error box and the program goes on, instead of ending it; so is a write
// beyond the file-size limit, instead of the signal that would end it. Qt's
// own texts are in Japanese, as the windows are.
#include <QApplication>

namespace rl {

class RastlineApplication : public QApplication {
 public:
  RastlineApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace rl
