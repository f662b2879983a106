#include "cli/cli_options.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

#include "imaging/resolution.h"
#include "settings/ini_snapshot.h"
#include "settings/sections.h"

namespace rl {

std::optional<QString> storedCalibrationName(const IniSnapshot& ini, const QString& image) {
  if (holdsCoefficients(ini, image)) return image;
  const QString absolute = QFileInfo(image).absoluteFilePath();
  // When both names are the same text, a second lookup could only fail again.
  if (absolute != image && holdsCoefficients(ini, absolute)) return absolute;
  return std::nullopt;
}

SheetOptions sheetOptions(const SheetOptionsRule& rule, const QString& image, const RasterInfo& info) {
  SheetOptions sheet;
  ConversionOptions& o = sheet.options;
  o.text = rule.text;
  switch (rule.correction) {
    case CorrectionSource::None:
      break;
    case CorrectionSource::Coefficients:
    case CorrectionSource::CalibrationOf:
    case CorrectionSource::Points:
      o.transform = rule.transform;
      break;
    case CorrectionSource::Calibration: {
      const IniSnapshot& ini = *rule.settings;
      const std::optional<QString> name = storedCalibrationName(ini, image);
      if (!name) {
        sheet.error = QStringLiteral("no calibration stored for this image in %1").arg(ini.Path());
        sheet.fault = FaultKind::Settings;
        return sheet;
      }
      ImageRecord record;
      try {
        record = readImageRecord(ini, *name);
      } catch (const StoredValueError& e) {
        // As for no calibration at all: the sheet is not converted with another one.
        sheet.error = QStringLiteral("%1 in %2").arg(QString::fromUtf8(e.what()), ini.Path());
        sheet.fault = FaultKind::Settings;
        return sheet;
      }
      o.transform = record.transform;
      o.reading = record.reading;
      break;
    }
    case CorrectionSource::Millimetres:
      if (info.dotsPerMeterX <= 0 || info.dotsPerMeterY <= 0) {
        sheet.error = QStringLiteral("the file states no resolution, which --mm needs");
        sheet.fault = FaultKind::Image;
        return sheet;
      }
      o.transform = millimetreTransform(dpiFromDotsPerMeter(info.dotsPerMeterX),
                                        dpiFromDotsPerMeter(info.dotsPerMeterY), info.height);
      o.reading.unit = DrawingUnit::Millimetre;
      break;
  }
  rule.apply(o.reading);
  return sheet;
}

}  // namespace rl
