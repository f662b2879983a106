#include "cli/cli_options.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

#include "imaging/resolution.h"
#include "settings/ini_file.h"
#include "settings/sections.h"

namespace rl {
namespace {

// No stored number reads as NaN, so NaN marks a missing or unreadable value.
bool holdsCoefficients(const IniFile& ini, const QString& name) {
  const QString section = ConversionSection(name);
  for (const QString& key : CoefficientKeys())
    if (!std::isnan(ini.ReadFloat(section, key, std::numeric_limits<double>::quiet_NaN()))) return true;
  return false;
}

void applyOverrides(const SheetOptionsRule& rule, ReadingOptions& reading) {
  if (rule.white) reading.white = *rule.white;
  if (rule.speckSize) reading.speckSize = *rule.speckSize;
  if (rule.unit) reading.unit = *rule.unit;
  if (rule.output) reading.output = *rule.output;
}

}  // namespace

std::optional<QString> storedCalibrationName(const IniFile& ini, const QString& image) {
  if (holdsCoefficients(ini, image)) return image;
  const QString absolute = QFileInfo(image).absoluteFilePath();
  if (absolute != image && holdsCoefficients(ini, absolute)) return absolute;
  return std::nullopt;
}

Coefficients storedCoefficients(const IniFile& ini, const QString& name) {
  const QString section = ConversionSection(name);
  Coefficients c{};
  for (std::size_t i = 0; i < c.size(); ++i)
    c[i] = ini.ReadFloat(section, CoefficientKeys()[i], IdentityCoefficients[i]);
  return c;
}

SheetOptions sheetOptions(const SheetOptionsRule& rule, const QString& image, const RasterInfo& info) {
  SheetOptions sheet;
  ConversionOptions& o = sheet.options;
  switch (rule.correction) {
    case CorrectionSource::None:
      break;
    case CorrectionSource::Coefficients:
    case CorrectionSource::CalibrationOf:
      o.correction = true;
      o.coefficients = rule.coefficients;
      break;
    case CorrectionSource::Calibration: {
      const IniFile ini(rule.settingsFile);
      const std::optional<QString> name = storedCalibrationName(ini, image);
      if (!name) {
        sheet.error = QStringLiteral("no calibration stored for this image in %1").arg(rule.settingsFile);
        return sheet;
      }
      o.correction = true;
      o.coefficients = storedCoefficients(ini, *name);
      o.reading = ReadReadingOptions(ini, *name);
      break;
    }
    case CorrectionSource::Millimetres:
      if (info.dotsPerMeterX <= 0 || info.dotsPerMeterY <= 0) {
        sheet.error = QStringLiteral("the file states no resolution, which --mm needs");
        return sheet;
      }
      o.correction = true;
      o.coefficients = MillimetreCoefficients(dpiFromDotsPerMeter(info.dotsPerMeterX),
                                              dpiFromDotsPerMeter(info.dotsPerMeterY), info.height);
      o.reading.unit = DrawingUnit::Millimetre;
      break;
  }
  applyOverrides(rule, o.reading);
  return sheet;
}

}  // namespace rl
