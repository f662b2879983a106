#include "calibration/calibration_store.h"

#include "calibration/point_table.h"
#include "settings/ini_file.h"

namespace rl {

CoefficientTexts LoadCalibrationSettings(const QString& settingsPath, const QString& imageName,
                                         ControlPointTable& table) {
  CoefficientTexts texts;
  {
    const IniFile ini(settingsPath);
    texts = ReadCoefficientTexts(ini, imageName);
  }
  const IniFile ini(settingsPath);
  table.LoadPoints(ini, imageName);
  return texts;
}

void StoreCalibrationSettings(const QString& settingsPath, const QString& imageName,
                              const ControlPointTable& table, const CoefficientTexts& texts) {
  {
    IniFile ini(settingsPath);
    table.SavePoints(ini, imageName);
  }
  IniFile ini(settingsPath);
  WriteCoefficientTexts(ini, imageName, texts);
}

}  // namespace rl
