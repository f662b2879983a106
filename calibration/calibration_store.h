#pragma once
// The calibration window's own settings accesses: the coefficient texts of
// eA..eH and the composite reads and writes of its creation and its close.
// Each access opens the settings file for itself; writes throw SettingsError,
// which stops the sequence at the failing key.
#include <array>

#include <QString>

namespace rl {

class ControlPointTable;
class IniFile;

// Texts of the fields eA..eH, in order.
using CoefficientTexts = std::array<QString, 8>;

// "A".."H" of ConversionSection(imageName) as stored; where a key is missing,
// "1.0" for A and F and "0.0" for the others.
CoefficientTexts ReadCoefficientTexts(const IniFile& ini, const QString& imageName);
// Writes the texts unchanged under "A".."H".
void WriteCoefficientTexts(IniFile& ini, const QString& imageName, const CoefficientTexts& texts);

// Window creation: the coefficient texts (first access), then the points into
// table (second access). Returns the texts for eA..eH.
CoefficientTexts LoadCalibrationSettings(const QString& settingsPath, const QString& imageName,
                                         ControlPointTable& table);

// Window close: SavePoints (first access), then the coefficient texts (second
// access). The window then ticks the main window's correction switch and hides
// the entry dialog; when this throws, it does neither and stays open.
void StoreCalibrationSettings(const QString& settingsPath, const QString& imageName,
                              const ControlPointTable& table, const CoefficientTexts& texts);

}  // namespace rl
