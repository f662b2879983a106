#include "app/application.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <csignal>
#include <exception>

#include "fault/fault.h"
#include "widgets/app_font.h"
#include "widgets/message_box.h"

namespace rl {

RastlineApplication::RastlineApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Rastline2"));
  installFontSubstitution();
  // The windows speak Japanese, and so do Qt's own texts in them (the file
  // dialogs), where Qt's translations are installed.
  auto* qtTexts = new QTranslator(this);
  if (qtTexts->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    installTranslator(qtTexts);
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
