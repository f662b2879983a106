#include "app/application.h"

#include <csignal>
#include <exception>

#include "fault/fault.h"
#include "widgets/app_font.h"
#include "widgets/message_box.h"

namespace rl {

RastlineApplication::RastlineApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Rastline2"));
  installFontSubstitution();
  // A write past the file-size limit (ulimit -f) would otherwise end the
  // program without a word; ignored, the write fails with "File too large",
  // which the error box shows like any other write error.
  std::signal(SIGXFSZ, SIG_IGN);
}

bool RastlineApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    showMessage(MessageKind::Error, QString::fromStdString(userTextOf(e)));
  }
  return false;
}

}  // namespace rl
