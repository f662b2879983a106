#include "settings/ini_reader.h"

#include "settings/number_text.h"

namespace rl {

QString IniReader::ReadString(const QString& section, const QString& key, const QString& def) const {
  return read(section, key).value_or(def);
}

double IniReader::ReadFloat(const QString& section, const QString& key, double def) const {
  const std::optional<QString> text = read(section, key);
  if (!text) return def;
  return textToFloat(*text).value_or(def);
}

bool IniReader::ReadBool(const QString& section, const QString& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::int32_t IniReader::ReadInteger(const QString& section, const QString& key, std::int32_t def) const {
  const std::optional<QString> text = read(section, key);
  if (!text) return def;
  return textToInt(*text).value_or(def);
}

}  // namespace rl
