#pragma once
// The calibration window's composite settings accesses at its creation and
// its close, over what record/image_record.h reads and writes.
// Each access opens the settings file for itself; writes throw SettingsError,
// which stops the sequence at the failing key.
#include <QString>
#include <array>

#include "record/image_record.h"

namespace rl {

class ControlPointTable;
class IniFile;

// Window creation: the coefficient texts (first access), then the points into
// table (second access). Returns the texts for eA..eH.
CoefficientTexts loadCalibrationSettings(const QString& settingsPath, const QString& imageName,
                                         ControlPointTable& table);

// Window close: SavePoints (first access), then the coefficient texts (second
// access). The window then ticks the main window's correction switch and hides
// the entry dialog; when this throws, it does neither and stays open.
void storeCalibrationSettings(const QString& settingsPath, const QString& imageName,
                              const ControlPointTable& table, const CoefficientTexts& texts);

}  // namespace rl
