#include <QCheckBox>
#include <QLineEdit>

#include "app/RastlineU.h"
#include "app/application.h"
#include "calibration/IdispU.h"
#include "calibration/InpuU.h"
#include "settings/file_names.h"

int main(int argc, char** argv) {
  rl::RastlineApplication app(argc, argv);
  const QString settingsPath = rl::SettingsPathFor(QCoreApplication::applicationFilePath());

  // Created in this order: the calibration window reads the settings of the
  // image the main window has just restored.
  rl::TRastlineF mainWindow(settingsPath);
  rl::TIdispf calibration(
      settingsPath, [&] { return mainWindow.Edit2->text(); },
      [&] { mainWindow.CheckBox1->setChecked(true); });
  rl::TInputF entry(calibration);
  rl::Idispf = &calibration;
  rl::InputF = &entry;
  mainWindow.SetCalibrationOpener([&] { calibration.OpenOnImage(); });

  mainWindow.show();
  return app.exec();
}
