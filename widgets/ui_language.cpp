#include "widgets/ui_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "fault/fault.h"

namespace rl {
namespace {

UiLanguage installed = UiLanguage::Japanese;

}  // namespace

UiLanguage chooseUiLanguage(const QString& chosen, const QString& lcAll, const QString& lcMessages,
                            const QString& lang) {
  if (chosen == u"ja") return UiLanguage::Japanese;
  if (chosen == u"en") return UiLanguage::English;
  const QString locale = !lcAll.isEmpty() ? lcAll : !lcMessages.isEmpty() ? lcMessages : lang;
  const QString name = locale.section(u'.', 0, 0).section(u'@', 0, 0);
  if (name.isEmpty() || name == u"C" || name == u"POSIX" || name == u"ja" || name.startsWith(u"ja_"))
    return UiLanguage::Japanese;
  return UiLanguage::English;
}

UiLanguage uiLanguageOfEnvironment() {
  return chooseUiLanguage(qEnvironmentVariable("RASTLINE2_LANG"), qEnvironmentVariable("LC_ALL"),
                          qEnvironmentVariable("LC_MESSAGES"), qEnvironmentVariable("LANG"));
}

bool installUiLanguage(QCoreApplication& app, UiLanguage language) {
  auto* texts = new QTranslator(&app);
  if (language == UiLanguage::English) {
    // Qt's own texts are English already.
    if (!texts->load(QStringLiteral(":/i18n/rastline2_en.qm"))) return false;
    app.installTranslator(texts);
  } else if (texts->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    app.installTranslator(texts);
  }
  installed = language;
  return true;
}

QString errorText(const std::exception& error) {
  return QString::fromStdString(installed == UiLanguage::English ? error.what() : userTextOf(error));
}

}  // namespace rl
