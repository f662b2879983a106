#include "record/image_record.h"

#include <QStringList>

#include "record/choices.h"
#include "settings/ini_file.h"
#include "settings/ini_reader.h"
#include "settings/number_text.h"
#include "settings/sections.h"

namespace rl {

namespace {

// The stored value through parse; nullopt when the key is missing or holds
// nothing. Throws StoredValueError for a value parse does not take.
template <class Parse>
auto storedValue(const IniReader& ini, const QString& section, const QString& key, Parse parse) {
  const QString text = ini.ReadString(section, key, QString()).trimmed();
  decltype(parse(text)) value;
  if (text.isEmpty()) return value;
  value = parse(text);
  if (!value) throw StoredValueError(section, key, text);
  return value;
}

}  // namespace

Coefficients readCoefficients(const IniReader& ini, const QString& imageName) {
  const QString section = ConversionSection(imageName);
  Coefficients c{};
  for (std::size_t i = 0; i < c.size(); ++i)
    c[i] = storedValue(ini, section, coefficientKeys()[i], textToFloat).value_or(kIdentityCoefficients[i]);
  return c;
}

bool holdsCoefficients(const IniReader& ini, const QString& imageName) {
  const QString section = ConversionSection(imageName);
  for (const QString& key : coefficientKeys())
    if (!ini.ReadString(section, key, QString()).trimmed().isEmpty()) return true;
  return false;
}

StoredReadingOptions readStoredReadingOptions(const IniReader& ini, const QString& imageName) {
  const QString section = ConversionSection(imageName);
  StoredReadingOptions stored;
  ReadingOptions& o = stored.options;
  const auto take = [&](auto& field, const QString& key, auto parse) {
    try {
      if (const auto value = storedValue(ini, section, key, parse)) field = *value;
    } catch (const StoredValueError& e) {
      stored.unreadable.push_back(e);
    }
  };
  take(o.white, whiteRuleKey(), parseWhiteRule);
  take(o.speckSize, speckSizeKey(), parseSpeckSize);
  take(o.unit, drawingUnitKey(), parseDrawingUnit);
  take(o.output, outputModeKey(), parseOutputMode);
  take(o.layers, layerModeKey(), parseLayerMode);
  o.readText = parseTextReading(ini.ReadString(section, textReadingKey(), QString()));
  return stored;
}

ReadingOptions readReadingOptions(const IniReader& ini, const QString& imageName) {
  StoredReadingOptions stored = readStoredReadingOptions(ini, imageName);
  if (!stored.unreadable.empty()) throw stored.unreadable.front();
  return stored.options;
}

TransformKind readTransformKind(const IniReader& ini, const QString& imageName) {
  const auto parse = [](const QString& text) { return choiceOfStored(transformChoices(), text); };
  return storedValue(ini, ConversionSection(imageName), transformKey(), parse)
      .value_or(TransformKind::Bilinear);
}

std::optional<ProjectiveParameters> readProjective(const IniReader& ini, const QString& imageName) {
  if (readTransformKind(ini, imageName) != TransformKind::Projective) return std::nullopt;
  const QString section = ConversionSection(imageName);
  ProjectiveParameters p{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto value = storedValue(ini, section, projectiveKeys()[i], textToFloat);
    // A..H would convert the sheet in another frame.
    if (!value)
      throw StoredValueError::missing(
          section, projectiveKeys()[i],
          transformKey() + u'=' + QString::fromStdString(transformLabel(TransformKind::Projective)));
    p[i] = *value;
  }
  return p;
}

Transform readTransform(const IniReader& ini, const QString& imageName) {
  // A..H are read whatever the kind, so that one that cannot be read is named.
  Transform transform{readTransformKind(ini, imageName), readCoefficients(ini, imageName)};
  if (const std::optional<ProjectiveParameters> p = readProjective(ini, imageName)) transform.values = *p;
  return transform;
}

ImageRecord readImageRecord(const IniReader& ini, const QString& imageName) {
  return {readTransform(ini, imageName), readCorrectionSwitch(ini, imageName),
          readReadingOptions(ini, imageName)};
}

void writeCoefficients(IniFile& ini, const QString& imageName, const Coefficients& coefficients) {
  // As IniFile::WriteFloat writes a number, through the keys' one writer.
  CoefficientTexts texts;
  for (std::size_t i = 0; i < coefficients.size(); ++i) texts[i] = floatToStr(coefficients[i]);
  writeCoefficientTexts(ini, imageName, texts);
}

CoefficientTexts readCoefficientTexts(const IniReader& ini, const QString& imageName) {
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

bool readCorrectionSwitch(const IniReader& ini, const QString& imageName) {
  return ini.ReadBool(ConversionSection(imageName), correctionSwitchKey(), false);
}

void writeCorrectionSwitch(IniFile& ini, const QString& imageName, bool on) {
  ini.WriteBool(ConversionSection(imageName), correctionSwitchKey(), on);
}

void writeDrawingUnit(IniFile& ini, const QString& imageName, DrawingUnit unit) {
  ini.WriteString(ConversionSection(imageName), drawingUnitKey(), drawingUnitText(unit));
}

void writeReadingOptions(IniFile& ini, const QString& imageName, const ReadingOptions& options) {
  const QString section = ConversionSection(imageName);
  ini.WriteString(section, whiteRuleKey(), whiteRuleText(options.white));
  ini.WriteString(section, speckSizeKey(), speckSizeText(options.speckSize));
  ini.WriteString(section, drawingUnitKey(), drawingUnitText(options.unit));
  // Files that never chose the trace keep the bytes they had.
  if (options.output != OutputMode::Runs || !ini.ReadString(section, outputModeKey(), QString()).isEmpty())
    ini.WriteString(section, outputModeKey(), outputModeText(options.output));
  // Written only where the reading changes: a missing key, or a text of
  // another version that reads as off, stays as it is.
  if (parseTextReading(ini.ReadString(section, textReadingKey(), QString())) != options.readText)
    ini.WriteString(section, textReadingKey(), textReadingText(options.readText));
  // Likewise the layers: missing reads as none, and is written only once another is chosen.
  if (parseLayerMode(ini.ReadString(section, layerModeKey(), QString())) != options.layers)
    ini.WriteString(section, layerModeKey(), layerModeText(options.layers));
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

std::vector<std::int64_t> readDisabledPoints(const IniReader& ini, const QString& imageName) {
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

}  // namespace rl
