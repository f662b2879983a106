#pragma once
// What the settings file keeps per image, read and written here and nowhere
// else: in the image's conversion section the coefficients A..H (as numbers
// and as the texts the calibration window shows), the correction switch and
// the reading options; in its point section the control points.
//
// Each function works on a settings file the caller opened for one access,
// so that the windows keep opening the file at the moments they always did;
// nothing is cached. Writes throw SettingsError. The command line reads
// through an IniSnapshot (settings/ini_snapshot.h), the file read once a
// batch.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/coefficients.h"
#include "record/reading_options.h"

namespace rl {

class IniFile;
class IniSnapshot;

// Texts of the coefficients A..H, in order.
using CoefficientTexts = std::array<QString, 8>;

// Numbers, as the main window reads them: a missing or unreadable value is
// the identity's.
Coefficients readCoefficients(const IniFile& ini, const QString& imageName);
Coefficients readCoefficients(const IniSnapshot& ini, const QString& imageName);
void writeCoefficients(IniFile& ini, const QString& imageName, const Coefficients& coefficients);
// At least one of A..H stored as a readable number.
bool holdsCoefficients(const IniFile& ini, const QString& imageName);
bool holdsCoefficients(const IniSnapshot& ini, const QString& imageName);

// Texts as stored; where a key is missing "1.0" for A and F, "0.0" for the others.
CoefficientTexts readCoefficientTexts(const IniFile& ini, const QString& imageName);
// Writes the texts unchanged.
void writeCoefficientTexts(IniFile& ini, const QString& imageName, const CoefficientTexts& texts);

bool readCorrectionSwitch(const IniFile& ini, const QString& imageName);
void writeCorrectionSwitch(IniFile& ini, const QString& imageName, bool on);

// Unreadable values read as their default. The output mode is written only
// once it was chosen, so files that never chose the trace keep their bytes.
ReadingOptions readReadingOptions(const IniFile& ini, const QString& imageName);
void writeReadingOptions(IniFile& ini, const QString& imageName, const ReadingOptions& options);

// The point records: keys 1 to the stored count that are present, in number
// order, as (number, record text).
std::vector<std::pair<std::int64_t, QString>> readPointRecords(const IniFile& ini, const QString& imageName);
void writePointCount(IniFile& ini, const QString& imageName, std::int64_t count);
void writePointRecord(IniFile& ini, const QString& imageName, std::int64_t number, const QString& record);

// What the command line takes of an image in one read.
struct ImageRecord {
  Coefficients coefficients = kIdentityCoefficients;
  bool correction = false;
  ReadingOptions reading;
};
ImageRecord readImageRecord(const IniFile& ini, const QString& imageName);
ImageRecord readImageRecord(const IniSnapshot& ini, const QString& imageName);

}  // namespace rl
