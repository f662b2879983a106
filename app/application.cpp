#include "app/application.h"

#include <exception>

#include "app/app_font.h"
#include "app/message_box.h"

namespace rl {

RastlineApplication::RastlineApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Rastline2"));
  InstallFontSubstitution();
}

bool RastlineApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowMessage(MessageKind::Error, QString::fromUtf8(e.what()));
  }
  return false;
}

}  // namespace rl
