#pragma once
// What the settings file keeps per image, read and written here and nowhere
// else: in the image's conversion section the coefficients A..H (as numbers
// and as the texts the calibration window shows), the correction switch and
// the reading options; in its point section the control points.
//
// Each function works on a settings file the caller opened for one access,
// so that the windows keep opening the file at the moments they always did;
// nothing is cached. Writes throw SettingsError. The reads take any
// IniReader (settings/ini_reader.h): the windows' IniFile, or the command
// line's IniSnapshot, the file read once a batch.
//
// A key that is missing or holds nothing reads as its default. A value that
// is there but cannot be read is never replaced by the default: the reads
// throw StoredValueError (record/stored_value_error.h) naming it, and the
// texts stay in the file as they are.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/coefficients.h"
#include "geometry/transform.h"
#include "record/reading_options.h"
#include "record/stored_value_error.h"

namespace rl {

class IniFile;
class IniReader;

// Texts of the coefficients A..H, in order.
using CoefficientTexts = std::array<QString, 8>;

// Numbers, as the main window reads them: a missing value is the identity's.
Coefficients readCoefficients(const IniReader& ini, const QString& imageName);
void writeCoefficients(IniFile& ini, const QString& imageName, const Coefficients& coefficients);
// At least one of A..H holds something.
bool holdsCoefficients(const IniReader& ini, const QString& imageName);

// Texts as stored; where a key is missing "1.0" for A and F, "0.0" for the others.
CoefficientTexts readCoefficientTexts(const IniReader& ini, const QString& imageName);
// Writes the texts unchanged.
void writeCoefficientTexts(IniFile& ini, const QString& imageName, const CoefficientTexts& texts);

bool readCorrectionSwitch(const IniReader& ini, const QString& imageName);
void writeCorrectionSwitch(IniFile& ini, const QString& imageName, bool on);

// The output mode is written only once it was chosen, so files that never
// chose the trace keep their bytes; "文字" only where its reading changes.
ReadingOptions readReadingOptions(const IniReader& ini, const QString& imageName);
void writeReadingOptions(IniFile& ini, const QString& imageName, const ReadingOptions& options);
// For a dialog that lets the values be chosen again: the default in place of
// each value that cannot be read, and why each could not. Throws nothing.
struct StoredReadingOptions {
  ReadingOptions options;
  std::vector<StoredValueError> unreadable;
};
StoredReadingOptions readStoredReadingOptions(const IniReader& ini, const QString& imageName);
// The drawing unit alone, the other options left as stored.
void writeDrawingUnit(IniFile& ini, const QString& imageName, DrawingUnit unit);

// The point records: keys 1 to the stored count that are present, in number
// order, as (number, record text).
std::vector<std::pair<std::int64_t, QString>> readPointRecords(const IniFile& ini, const QString& imageName);
void writePointCount(IniFile& ini, const QString& imageName, std::int64_t count);
void writePointRecord(IniFile& ini, const QString& imageName, std::int64_t number, const QString& record);

// The calibration's transform: "変換式" names the kind (missing: the
// bilinear one); the projective parameters are "P1".."P8", written in full
// precision, every one needed when the kind is projective. Both are written only once a transform other than
// the bilinear one was chosen, so files that never did keep their bytes; the other kinds keep their values in
// A..H.
TransformKind readTransformKind(const IniReader& ini, const QString& imageName);
// nullopt unless the kind is projective.
std::optional<ProjectiveParameters> readProjective(const IniReader& ini, const QString& imageName);
void writeTransform(IniFile& ini, const QString& imageName, const Transform& transform);
// The stored kind with its values: p1..p8 for the projective one, A..H (as
// numbers) for the others.
Transform readTransform(const IniReader& ini, const QString& imageName);

// The numbers of the switched-off points, "無効" of the point section as
// "2,5"; written only when there are any or the key is there already.
std::vector<std::int64_t> readDisabledPoints(const IniReader& ini, const QString& imageName);
void writeDisabledPoints(IniFile& ini, const QString& imageName, const std::vector<std::int64_t>& numbers);

// What the command line takes of an image in one read.
struct ImageRecord {
  Transform transform;  // never none: the switch says whether it is used
  bool correction = false;
  ReadingOptions reading;
};
ImageRecord readImageRecord(const IniReader& ini, const QString& imageName);

}  // namespace rl
