/*
 * Maps an image's name to its sections of the settings file and turns the values there into typed
 * records and back. The templates in the anonymous namespace hold reading logic shared by IniFile
 * and IniSnapshot, and the public overloads forward to them, so both sources get the same
 * defaults. Several writers look at the stored text first, so that a default is not added to a
 * file that lacks the key. The point count, the point records and the disabled numbers share the
 * point section; everything else is in the conversion section.
 */
#include "record/image_record.h"

#include <cmath>
#include <limits>

#include "settings/ini_file.h"
#include "settings/ini_snapshot.h"
#include "settings/sections.h"

namespace rl {

namespace {

// The reads below take an IniFile (read afresh at each value) or an
// IniSnapshot (read once) alike.
template <class Ini>
Coefficients coefficientsOf(const Ini& ini, const QString& imageName) {
  const QString section = ConversionSection(imageName);
  Coefficients c{};
  for (std::size_t i = 0; i < c.size(); ++i)
    c[i] = ini.ReadFloat(section, coefficientKeys()[i], kIdentityCoefficients[i]);
  return c;
}

template <class Ini>
bool holdsAnyCoefficient(const Ini& ini, const QString& imageName) {
  // No stored number reads as NaN, so NaN marks a missing or unreadable value.
  const QString section = ConversionSection(imageName);
  for (const QString& key : coefficientKeys())
    if (!std::isnan(ini.ReadFloat(section, key, std::numeric_limits<double>::quiet_NaN()))) return true;
  return false;
}

// Each key is asked for with an empty default, and the parser then judges whatever text comes
// back. A share out of range such as "adaptive:99" fails in parseWhiteRule and becomes
// WhiteRule{}. The output mode needs no value_or because parseOutputMode falls back to runs
// itself.
template <class Ini>
ReadingOptions readingOptionsOf(const Ini& ini, const QString& imageName) {
  const QString section = ConversionSection(imageName);
  ReadingOptions options;
  options.white = parseWhiteRule(ini.ReadString(section, whiteRuleKey(), QString())).value_or(WhiteRule{});
  options.speckSize = parseSpeckSize(ini.ReadString(section, speckSizeKey(), QString())).value_or(0);
  options.unit =
      parseDrawingUnit(ini.ReadString(section, drawingUnitKey(), QString())).value_or(DrawingUnit::None);
  options.output = parseOutputMode(ini.ReadString(section, outputModeKey(), QString()));
  return options;
}

template <class Ini>
TransformKind transformKindOf(const Ini& ini, const QString& imageName) {
  const QString text = ini.ReadString(ConversionSection(imageName), transformKey(), QString()).trimmed();
  return parseTransformLabel(text.toStdString()).value_or(TransformKind::Bilinear);
}

template <class Ini>
std::optional<ProjectiveParameters> projectiveOf(const Ini& ini, const QString& imageName) {
  // The kind is asked first because writeTransform leaves old projective parameters in the file
  // when another kind is chosen; without this test they would come back into force.
  if (transformKindOf(ini, imageName) != TransformKind::Projective) return std::nullopt;
  const QString section = ConversionSection(imageName);
  ProjectiveParameters p{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    // With NaN as the default, a missing key fails the same finite test as a stored infinity. One
    // bad parameter drops the whole set, as the map needs all of them.
    p[i] = ini.ReadFloat(section, projectiveKeys()[i], std::numeric_limits<double>::quiet_NaN());
    if (!std::isfinite(p[i])) return std::nullopt;
  }
  return p;
}

template <class Ini>
ImageRecord imageRecordOf(const Ini& ini, const QString& imageName) {
  // Aggregate initialisation takes these values in the order ImageRecord declares its members, so
  // the two must change together.
  return {coefficientsOf(ini, imageName),
          ini.ReadBool(ConversionSection(imageName), correctionSwitchKey(), false),
          readingOptionsOf(ini, imageName), projectiveOf(ini, imageName)};
}

}  // namespace

Coefficients readCoefficients(const IniFile& ini, const QString& imageName) {
  return coefficientsOf(ini, imageName);
}

Coefficients readCoefficients(const IniSnapshot& ini, const QString& imageName) {
  return coefficientsOf(ini, imageName);
}

// Writes every coefficient, even one equal to the identity's, so that holdsCoefficients can tell
// an image saved with finite values from one never saved.
void writeCoefficients(IniFile& ini, const QString& imageName, const Coefficients& coefficients) {
  const QString section = ConversionSection(imageName);
  for (std::size_t i = 0; i < coefficients.size(); ++i)
    ini.WriteFloat(section, coefficientKeys()[i], coefficients[i]);
}

bool holdsCoefficients(const IniFile& ini, const QString& imageName) {
  return holdsAnyCoefficient(ini, imageName);
}

bool holdsCoefficients(const IniSnapshot& ini, const QString& imageName) {
  return holdsAnyCoefficient(ini, imageName);
}

// Nothing is parsed here: a malformed text reaches the caller as it is, where readCoefficients
// would put the identity's number in its place.
CoefficientTexts readCoefficientTexts(const IniFile& ini, const QString& imageName) {
  const QString section = ConversionSection(imageName);
  const auto& keys = coefficientKeys();
  CoefficientTexts texts;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The identity: A and F are 1.
    const bool diagonal = i == 0 || i == 5;
    texts[i] = ini.ReadString(section, keys[i], diagonal ? QStringLiteral("1.0") : QStringLiteral("0.0"));
  }
  return texts;
}

void writeCoefficientTexts(IniFile& ini, const QString& imageName, const CoefficientTexts& texts) {
  const QString section = ConversionSection(imageName);
  const auto& keys = coefficientKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) ini.WriteString(section, keys[i], texts[i]);
}

bool readCorrectionSwitch(const IniFile& ini, const QString& imageName) {
  return ini.ReadBool(ConversionSection(imageName), correctionSwitchKey(), false);
}

void writeCorrectionSwitch(IniFile& ini, const QString& imageName, bool on) {
  ini.WriteBool(ConversionSection(imageName), correctionSwitchKey(), on);
}

ReadingOptions readReadingOptions(const IniFile& ini, const QString& imageName) {
  return readingOptionsOf(ini, imageName);
}

// The first three options are written unconditionally. The output mode is also written as runs
// when some text is stored already, since a switch back from the centre lines would otherwise
// leave the old mode in force.
void writeReadingOptions(IniFile& ini, const QString& imageName, const ReadingOptions& options) {
  const QString section = ConversionSection(imageName);
  ini.WriteString(section, whiteRuleKey(), whiteRuleText(options.white));
  ini.WriteString(section, speckSizeKey(), QString::number(options.speckSize));
  ini.WriteString(section, drawingUnitKey(), drawingUnitText(options.unit));
  // Files that never chose the trace keep the bytes they had.
  if (options.output != OutputMode::Runs || !ini.ReadString(section, outputModeKey(), QString()).isEmpty())
    ini.WriteString(section, outputModeKey(), outputModeText(options.output));
}

std::vector<std::pair<std::int64_t, QString>> readPointRecords(const IniFile& ini, const QString& imageName) {
  const QString section = PointSection(imageName);
  // Only the keys present can give a point, so they are taken in number
  // order rather than asked for one by one: a count edited up to billions
  // costs no more than the keys there.
  std::vector<std::pair<std::int64_t, QString>> records;
  // A missing count gives the limit 0.
  for (auto& [number, record] : ini.readNumberedValues(section, ini.ReadInteger(section, pointCountKey(), 0)))
    records.emplace_back(number, std::move(record));
  return records;
}

// The count is the upper limit for readPointRecords, so it must reach the highest number in use,
// not just the number of records: with points 1, 2 and 5, a count of 3 hides point 5.
void writePointCount(IniFile& ini, const QString& imageName, std::int64_t count) {
  ini.WriteString(PointSection(imageName), pointCountKey(), QString::number(count));
}

void writePointRecord(IniFile& ini, const QString& imageName, std::int64_t number, const QString& record) {
  ini.WriteString(PointSection(imageName), QString::number(number), record);
}

TransformKind readTransformKind(const IniFile& ini, const QString& imageName) {
  return transformKindOf(ini, imageName);
}

std::optional<ProjectiveParameters> readProjective(const IniFile& ini, const QString& imageName) {
  return projectiveOf(ini, imageName);
}

void writeTransform(IniFile& ini, const QString& imageName, const Transform& transform) {
  const QString section = ConversionSection(imageName);
  // A missing or empty label already reads as bilinear, so there is nothing to record. Where a
  // label is stored it has to be overwritten, or the earlier kind would stay in force.
  if (transform.kind == TransformKind::Bilinear &&
      ini.ReadString(section, transformKey(), QString()).isEmpty())
    return;
  ini.WriteString(section, transformKey(), QString::fromStdString(transformLabel(transform.kind)));
  if (transform.kind != TransformKind::Projective) return;
  // Every digit: p7 and p8 are small, and the map bends with them.
  for (std::size_t i = 0; i < transform.values.size(); ++i)
    ini.WriteString(section, projectiveKeys()[i], QString::number(transform.values[i], 'g', 17));
}

// Bad fields are dropped one by one and the rest kept: "2, x,,5,-1" gives 2 and 5. Order and
// duplicates stay as stored, so callers must not expect a sorted or unique list.
std::vector<std::int64_t> readDisabledPoints(const IniFile& ini, const QString& imageName) {
  std::vector<std::int64_t> numbers;
  const QString text = ini.ReadString(PointSection(imageName), disabledPointsKey(), QString());
  for (const QString& field : text.split(u',', Qt::SkipEmptyParts)) {
    bool ok = false;
    const qlonglong n = field.trimmed().toLongLong(&ok);
    if (ok && n > 0) numbers.push_back(n);
  }
  return numbers;
}

void writeDisabledPoints(IniFile& ini, const QString& imageName, const std::vector<std::int64_t>& numbers) {
  const QString section = PointSection(imageName);
  // When the last point is switched on again, a list already stored must still be replaced by an
  // empty text, or its points would be off at the next read.
  if (numbers.empty() && ini.ReadString(section, disabledPointsKey(), QString()).isEmpty()) return;
  QStringList fields;
  for (const std::int64_t n : numbers) fields << QString::number(n);
  ini.WriteString(section, disabledPointsKey(), fields.join(u','));
}

ImageRecord readImageRecord(const IniFile& ini, const QString& imageName) {
  return imageRecordOf(ini, imageName);
}

ImageRecord readImageRecord(const IniSnapshot& ini, const QString& imageName) {
  return imageRecordOf(ini, imageName);
}

}  // namespace rl
