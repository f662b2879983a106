/*
 * Loads and saves one image's coefficient texts and control points as two separate accesses to the
 * settings file. The inner blocks end the first IniFile's life before the second is constructed,
 * so the two are never open together.
 */
#include "calibration/calibration_store.h"

#include "calibration/point_table.h"
#include "settings/ini_file.h"

namespace rl {

CoefficientTexts loadCalibrationSettings(const QString& settingsPath, const QString& imageName,
                                         ControlPointTable& table) {
  CoefficientTexts texts;
  {
    const IniFile ini(settingsPath);
    texts = readCoefficientTexts(ini, imageName);
  }
  const IniFile ini(settingsPath);
  table.loadPoints(ini, imageName);
  return texts;
}

void storeCalibrationSettings(const QString& settingsPath, const QString& imageName,
                              const ControlPointTable& table, const CoefficientTexts& texts) {
  {
    // An exception from this block skips the coefficient texts below.
    IniFile ini(settingsPath);
    table.SavePoints(ini, imageName);
  }
  IniFile ini(settingsPath);
  writeCoefficientTexts(ini, imageName, texts);
}

}  // namespace rl
