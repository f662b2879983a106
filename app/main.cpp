#include "app/RastlineU.h"
#include "app/application.h"
#include "settings/file_names.h"

int main(int argc, char** argv) {
  rl::RastlineApplication app(argc, argv);
  rl::TRastlineF mainWindow(rl::SettingsPathFor(QCoreApplication::applicationFilePath()));
  mainWindow.show();
  return app.exec();
}
