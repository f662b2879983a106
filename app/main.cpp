#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "app/program_windows.h"
#include "cli/cli_arguments.h"
#include "cli/cli_main.h"
#include "settings/file_names.h"

namespace {

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Qt would abort without a word where there is nothing to show windows on.
bool displayAvailable() { return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"); }

}  // namespace

int main(int argc, char** argv) {
  // Any argument selects the command line, which must run without a display:
  // no QGuiApplication may be made before it.
  if (argc > 1) return rl::runCommandLine(argc, argv);
  if (!displayAvailable()) {
    std::fputs(
        "rastline2: no display to open the windows on (DISPLAY and WAYLAND_DISPLAY are not set); "
        "the command line needs none: see 'rastline2 --help'\n",
        stderr);
    return rl::kExitUsage;
  }
  rl::RastlineApplication app(argc, argv);
  rl::ProgramWindows windows(rl::settingsPathFor(QCoreApplication::applicationFilePath()));
  windows.main.show();
  return app.exec();
}
