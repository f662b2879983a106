#include "calibration/calibration_store.h"

#include "calibration/point_table.h"
#include "settings/ini_file.h"
#include "settings/sections.h"

namespace rl {

CoefficientTexts ReadCoefficientTexts(const IniFile& ini, const QString& imageName) {
  const QString section = ConversionSection(imageName);
  const auto& keys = CoefficientKeys();
  CoefficientTexts texts;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The identity: A and F are 1.
    const bool diagonal = i == 0 || i == 5;
    texts[i] = ini.ReadString(section, keys[i],
                              diagonal ? QStringLiteral("1.0") : QStringLiteral("0.0"));
  }
  return texts;
}

void WriteCoefficientTexts(IniFile& ini, const QString& imageName, const CoefficientTexts& texts) {
  const QString section = ConversionSection(imageName);
  const auto& keys = CoefficientKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) ini.WriteString(section, keys[i], texts[i]);
}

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
