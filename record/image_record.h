#pragma once
// What the settings file keeps per image, read and written here and nowhere
// else: in the image's conversion section the coefficients A..H (as numbers
// and as the texts the calibration window shows), the correction switch and
// the reading options; in its point section the control points.
//
// Each function works on a settings file the caller opened for one access,
// so that the windows keep opening the file at the moments they always did;
// nothing is cached. Writes throw SettingsError.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "geometry/coefficients.h"
#include "record/reading_options.h"

namespace rl {

class IniFile;

// Texts of the coefficients A..H, in order.
using CoefficientTexts = std::array<QString, 8>;

// Numbers, as the main window reads them: a missing or unreadable value is
// the identity's.
Coefficients ReadCoefficients(const IniFile& ini, const QString& imageName);
void WriteCoefficients(IniFile& ini, const QString& imageName, const Coefficients& coefficients);
// At least one of A..H stored as a readable number.
bool HoldsCoefficients(const IniFile& ini, const QString& imageName);

// Texts as stored; where a key is missing "1.0" for A and F, "0.0" for the others.
CoefficientTexts ReadCoefficientTexts(const IniFile& ini, const QString& imageName);
// Writes the texts unchanged.
void WriteCoefficientTexts(IniFile& ini, const QString& imageName, const CoefficientTexts& texts);

bool ReadCorrectionSwitch(const IniFile& ini, const QString& imageName);
void WriteCorrectionSwitch(IniFile& ini, const QString& imageName, bool on);

// Unreadable values read as their default. The output mode is written only
// once it was chosen, so files that never chose the trace keep their bytes.
ReadingOptions ReadReadingOptions(const IniFile& ini, const QString& imageName);
void WriteReadingOptions(IniFile& ini, const QString& imageName, const ReadingOptions& options);

// The point records: keys 1 to the stored count that are present, in number
// order, as (number, record text).
std::vector<std::pair<std::int64_t, QString>> ReadPointRecords(const IniFile& ini, const QString& imageName);
void WritePointCount(IniFile& ini, const QString& imageName, std::int64_t count);
void WritePointRecord(IniFile& ini, const QString& imageName, std::int64_t number, const QString& record);

// What the command line takes of an image in one read.
struct ImageRecord {
  Coefficients coefficients = IdentityCoefficients;
  bool correction = false;
  ReadingOptions reading;
};
ImageRecord ReadImageRecord(const IniFile& ini, const QString& imageName);

}  // namespace rl
