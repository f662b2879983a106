#include "app/application.h"
#include "app/program_windows.h"
#include "settings/file_names.h"

int main(int argc, char** argv) {
  rl::RastlineApplication app(argc, argv);
  rl::ProgramWindows windows(rl::SettingsPathFor(QCoreApplication::applicationFilePath()));
  windows.main.show();
  return app.exec();
}
