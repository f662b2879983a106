#pragma once
// The language the windows speak. Their texts are written in Japanese, the
// specified texts, and an English translation is built with the program; the
// settings file's keys and stored values are the same in either.
#include <QString>
#include <exception>

class QCoreApplication;

namespace rl {

enum class UiLanguage { Japanese, English };

// RASTLINE2_LANG ("ja" or "en") chooses; otherwise the locale of messages
// (the first set of LC_ALL, LC_MESSAGES and LANG): Japanese for ja*, C,
// C.UTF-8, POSIX or none at all, English for any other.
UiLanguage chooseUiLanguage(const QString& chosen, const QString& lcAll, const QString& lcMessages,
                            const QString& lang);
UiLanguage uiLanguageOfEnvironment();

// Installs into app the translators of language: the windows' English, or
// Qt's own Japanese (its dialogs' texts) where Qt's translations are
// installed. False when the windows' English could not be loaded.
bool installUiLanguage(QCoreApplication& app, UiLanguage language);
// What the windows show for an error, in the language installed last
// (Japanese before any): in Japanese a fault's text for people, in English
// its cause (the command line's line).
QString errorText(const std::exception& error);

}  // namespace rl
