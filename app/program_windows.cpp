#include "app/program_windows.h"

#include <QCheckBox>
#include <QLineEdit>

namespace rl {

ProgramWindows::ProgramWindows(const QString& settingsPath, const QString& image)
    : main(settingsPath),
      calibration(
          settingsPath, [this] { return main.Edit2->text(); }, [this] { main.CheckBox1->setChecked(true); }),
      entry(calibration) {
  calibration.setCorrectionSwitch([this] { return main.CheckBox1->isChecked(); });
  Idispf = &calibration;
  InputF = &entry;
  main.setCalibrationOpener([this] { calibration.openOnImage(); });
  main.setImageFollower({[this] { return calibration.leaveImage(); },
                         [this](const QString& name) { calibration.readImage(name); }});
  if (!image.isEmpty()) main.takeImageName(image);
}

ProgramWindows::~ProgramWindows() {
  // Runs before the members are destroyed, so the globals do not outlive the windows they point
  // to.
  Idispf = nullptr;
  InputF = nullptr;
}

}  // namespace rl
