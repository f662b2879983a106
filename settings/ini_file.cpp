#include "settings/ini_file.h"

#include <utility>

#include "settings/file_store.h"
#include "settings/number_text.h"
#include "settings/profile_escape.h"
#include "settings/profile_text.h"

namespace rl {

IniFile::IniFile(QString path) : path_(std::move(path)) {}

std::optional<QString> IniFile::Read(const QString& section, const QString& key) const {
  const FileContent file = ReadWholeFile(path_);
  if (file.state != FileState::Read) return std::nullopt;
  const std::optional<QByteArray> stored =
      FindProfileValue(file.bytes, EncodeProfileText(section, ProfileField::Section),
                       EncodeProfileText(key, ProfileField::Key));
  if (!stored) return std::nullopt;
  return DecodeProfileValue(*stored);
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
  return Read(section, key).value_or(def);
}

double IniFile::ReadFloat(const QString& section, const QString& key, double def) const {
  const std::optional<QString> text = Read(section, key);
  if (!text) return def;
  return TextToFloat(*text).value_or(def);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::int32_t IniFile::ReadInteger(const QString& section, const QString& key, std::int32_t def) const {
  const std::optional<QString> text = Read(section, key);
  if (!text) return def;
  return TextToInt(*text).value_or(def);
}

QStringList IniFile::ReadSectionKeys(const QString& section) const {
  const FileContent file = ReadWholeFile(path_);
  QStringList keys;
  if (file.state != FileState::Read) return keys;
  for (const QByteArray& key :
       FindProfileKeys(file.bytes, EncodeProfileText(section, ProfileField::Section)))
    keys << DecodeProfileValue(key);
  return keys;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  const FileContent file = ReadWholeFile(path_);
  const bool written =
      file.state != FileState::Unreadable &&
      ReplaceFile(path_, SetProfileValue(file.bytes, EncodeProfileText(section, ProfileField::Section),
                                         EncodeProfileText(key, ProfileField::Key),
                                         EncodeProfileText(value, ProfileField::Value)));
  if (!written) throw SettingsError("Unable to write to " + path_.toStdString());
}

void IniFile::WriteFloat(const QString& section, const QString& key, double value) {
  WriteString(section, key, FloatToStr(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace rl
