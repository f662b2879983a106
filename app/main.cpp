#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/application.h"
#include "app/close_signals.h"
#include "app/program_windows.h"
#include "cli/cli_arguments.h"
#include "cli/cli_main.h"
#include "cli/cli_names.h"
#include "settings/settings_place.h"

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Qt would abort without a word where there is nothing to show windows on.
bool displayAvailable() { return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"); }

// The image of "open" as the open dialog would give it: a full path, in the
// windows' decoding of file names; nullopt (and why, on standard error) when
// the dialog could not have chosen it.
std::optional<QString> imageToOpen(const QString& given) {
  const QFileInfo image(QFile::decodeName(rl::encodeFileName(given)));
  if (!image.exists() || image.isDir()) {
    std::fprintf(stderr, "rastline2: open: %s: %s\n", qPrintable(given),
                 image.isDir() ? "is a folder" : "no such file");
    return std::nullopt;
  }
  return image.absoluteFilePath();
}

}  // namespace

int main(int argc, char** argv) {
  // Any command but "open" selects the command line, which must run without
  // a display: no QGuiApplication may be made before it.
  QString image;
  if (argc > 1) {
    const rl::CommandLine command = rl::parseCommandLine(rl::commandWords(argc, argv));
    if (command.action != rl::CommandAction::OpenImage) return rl::runCommandLine(argc, argv);
    if (!command.image.isEmpty()) {
      const std::optional<QString> chosen = imageToOpen(command.image);
      if (!chosen) return rl::kExitUsage;
      image = *chosen;
    }
  }
  if (!displayAvailable()) {
    std::fputs(
        "rastline2: no display to open the windows on (DISPLAY and WAYLAND_DISPLAY are not set); "
        "the command line needs none: see 'rastline2 --help'\n",
        stderr);
    return rl::kExitUsage;
  }
  rl::CloseOnSignals closer;
  // Qt sees the program's name only: the words after it are ours.
  int qtArgc = 1;
  rl::RastlineApplication app(qtArgc, argv);
  const rl::SettingsPlace settings = rl::locateSettings(QCoreApplication::applicationFilePath());
  if (const std::error_code error = rl::prepareSettings(settings))
    std::fprintf(stderr, "rastline2: cannot prepare the settings file %s: %s\n", qPrintable(settings.file),
                 error.message().c_str());
  rl::ProgramWindows windows(settings.file, image);
  windows.main.show();
  closer.closeOnSignal(windows.main);
  return app.exec();
}
