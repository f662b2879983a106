#include "app/application.h"

#include <QIcon>
#include <csignal>
#include <cstdio>
#include <exception>

#include "fault/fault.h"
#include "widgets/app_font.h"
#include "widgets/message_box.h"
#include "widgets/ui_language.h"

namespace rl {

RastlineApplication::RastlineApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Rastline2"));
  // Ties the windows to the menu entry (the Wayland app id; on X11 the entry's
  // StartupWMClass names the class "Rastline2"), so docks show its icon and
  // one item; the installed icon theme first, else the program's own.
  setDesktopFileName(QStringLiteral("io.github.rastline2.Rastline2"));
  setWindowIcon(QIcon::fromTheme(QStringLiteral("io.github.rastline2.Rastline2"),
                                 QIcon(QStringLiteral(":/icons/256.png"))));
  installFontSubstitution();
  // The windows and Qt's own texts in them (the file dialogs) speak the
  // language the environment chooses.
  if (!installUiLanguage(*this, uiLanguageOfEnvironment()))
    std::fputs("rastline2: the English texts are missing from the program; the windows stay Japanese\n",
               stderr);
  // A write past the file-size limit (ulimit -f) would otherwise end the
  // program without a word; ignored, the write fails with "File too large",
  // which the error box shows like any other write error.
  std::signal(SIGXFSZ, SIG_IGN);
}

bool RastlineApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    showMessage(MessageKind::Error, errorText(e));
  }
  return false;
}

}  // namespace rl
