#include "record/image_record.h"

#include <cmath>
#include <limits>

#include "settings/ini_file.h"
#include "settings/sections.h"

namespace rl {

Coefficients ReadCoefficients(const IniFile& ini, const QString& imageName) {
  const QString section = ConversionSection(imageName);
  Coefficients c{};
  for (std::size_t i = 0; i < c.size(); ++i)
    c[i] = ini.ReadFloat(section, CoefficientKeys()[i], IdentityCoefficients[i]);
  return c;
}

void WriteCoefficients(IniFile& ini, const QString& imageName, const Coefficients& coefficients) {
  const QString section = ConversionSection(imageName);
  for (std::size_t i = 0; i < coefficients.size(); ++i)
    ini.WriteFloat(section, CoefficientKeys()[i], coefficients[i]);
}

bool HoldsCoefficients(const IniFile& ini, const QString& imageName) {
  // No stored number reads as NaN, so NaN marks a missing or unreadable value.
  const QString section = ConversionSection(imageName);
  for (const QString& key : CoefficientKeys())
    if (!std::isnan(ini.ReadFloat(section, key, std::numeric_limits<double>::quiet_NaN()))) return true;
  return false;
}

CoefficientTexts ReadCoefficientTexts(const IniFile& ini, const QString& imageName) {
  const QString section = ConversionSection(imageName);
  const auto& keys = CoefficientKeys();
  CoefficientTexts texts;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // The identity: A and F are 1.
    const bool diagonal = i == 0 || i == 5;
    texts[i] = ini.ReadString(section, keys[i], diagonal ? QStringLiteral("1.0") : QStringLiteral("0.0"));
  }
  return texts;
}

void WriteCoefficientTexts(IniFile& ini, const QString& imageName, const CoefficientTexts& texts) {
  const QString section = ConversionSection(imageName);
  const auto& keys = CoefficientKeys();
  for (std::size_t i = 0; i < keys.size(); ++i) ini.WriteString(section, keys[i], texts[i]);
}

bool ReadCorrectionSwitch(const IniFile& ini, const QString& imageName) {
  return ini.ReadBool(ConversionSection(imageName), CorrectionSwitchKey(), false);
}

void WriteCorrectionSwitch(IniFile& ini, const QString& imageName, bool on) {
  ini.WriteBool(ConversionSection(imageName), CorrectionSwitchKey(), on);
}

ReadingOptions ReadReadingOptions(const IniFile& ini, const QString& imageName) {
  const QString section = ConversionSection(imageName);
  ReadingOptions options;
  options.white = ParseWhiteRule(ini.ReadString(section, WhiteRuleKey(), QString())).value_or(WhiteRule{});
  options.speckSize = ParseSpeckSize(ini.ReadString(section, SpeckSizeKey(), QString())).value_or(0);
  options.unit = ParseDrawingUnit(ini.ReadString(section, DrawingUnitKey(), QString())).value_or(DrawingUnit::None);
  options.output = ParseOutputMode(ini.ReadString(section, OutputModeKey(), QString()));
  return options;
}

void WriteReadingOptions(IniFile& ini, const QString& imageName, const ReadingOptions& options) {
  const QString section = ConversionSection(imageName);
  ini.WriteString(section, WhiteRuleKey(), WhiteRuleText(options.white));
  ini.WriteString(section, SpeckSizeKey(), QString::number(options.speckSize));
  ini.WriteString(section, DrawingUnitKey(), DrawingUnitText(options.unit));
  // Files that never chose the trace keep the bytes they had.
  if (options.output != OutputMode::Runs || !ini.ReadString(section, OutputModeKey(), QString()).isEmpty())
    ini.WriteString(section, OutputModeKey(), OutputModeText(options.output));
}

std::vector<std::pair<std::int64_t, QString>> ReadPointRecords(const IniFile& ini, const QString& imageName) {
  const QString section = PointSection(imageName);
  // Only the keys present can give a point, so they are taken in number
  // order rather than asked for one by one: a count edited up to billions
  // costs no more than the keys there.
  std::vector<std::pair<std::int64_t, QString>> records;
  for (auto& [number, record] : ini.ReadNumberedValues(section, ini.ReadInteger(section, PointCountKey(), 0)))
    records.emplace_back(number, std::move(record));
  return records;
}

void WritePointCount(IniFile& ini, const QString& imageName, std::int64_t count) {
  ini.WriteString(PointSection(imageName), PointCountKey(), QString::number(count));
}

void WritePointRecord(IniFile& ini, const QString& imageName, std::int64_t number, const QString& record) {
  ini.WriteString(PointSection(imageName), QString::number(number), record);
}

ImageRecord ReadImageRecord(const IniFile& ini, const QString& imageName) {
  return {ReadCoefficients(ini, imageName), ReadCorrectionSwitch(ini, imageName), ReadReadingOptions(ini, imageName)};
}

}  // namespace rl
