#pragma once
// The conversion options of each sheet: the batch's choices, completed per
// image from the settings file (--calibration) or from the resolution its
// file states (--mm).
//
// The window stores an image's settings under the text of its image field,
// normally the absolute path chosen in the open dialog. An image is looked
// up under its name as given, then under its absolute path; a name counts as
// calibrated when its section holds at least one of the coefficients A..H
// as a readable number.
#include <QString>
#include <memory>
#include <optional>

#include "cli/cli_arguments.h"
#include "convert/conversion_options.h"
#include "fault/fault.h"
#include "imaging/row_source.h"
#include "record/image_record.h"

namespace rl {

class IniSnapshot;

// Its reading overrides replace the default (or, with Calibration, the
// stored) options.
struct SheetOptionsRule : ReadingOverrides {
  CorrectionSource correction = CorrectionSource::None;
  // Coefficients, CalibrationOf and Points: the batch's transform.
  Transform transform = kNoTransform;
  // Calibration: the settings file holding each image's coefficients and
  // reading options, read once for the batch.
  std::shared_ptr<const IniSnapshot> settings;
  TextOptions text;
};

struct SheetOptions {
  ConversionOptions options;
  QString error;                       // why the sheet cannot be converted; empty when it can
  FaultKind fault = FaultKind::Usage;  // what kind of failure error is
};

// The options of one sheet whose file gave info.
SheetOptions sheetOptions(const SheetOptionsRule& rule, const QString& image, const RasterInfo& info);

// The name whose conversion section holds the image's coefficients.
std::optional<QString> storedCalibrationName(const IniSnapshot& ini, const QString& image);

}  // namespace rl
