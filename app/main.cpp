#include "app/application.h"
#include "app/program_windows.h"
#include "cli/cli_main.h"
#include "settings/file_names.h"

int main(int argc, char** argv) {
  // Any argument selects the command line, which must run without a display:
  // no QGuiApplication may be made before it.
  if (argc > 1) return rl::runCommandLine(argc, argv);
  rl::RastlineApplication app(argc, argv);
  rl::ProgramWindows windows(rl::settingsPathFor(QCoreApplication::applicationFilePath()));
  windows.main.show();
  return app.exec();
}
