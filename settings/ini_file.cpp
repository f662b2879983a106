#include "settings/ini_file.h"

#include <QFile>
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "fileio/file_store.h"
#include "settings/number_text.h"
#include "settings/profile_escape.h"
#include "settings/profile_text.h"

namespace rl {
namespace {

// The settings file's path as the file system spells it.
std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

IniFile::IniFile(QString path) : IniReader(std::move(path)) {}

std::optional<QString> IniFile::read(const QString& section, const QString& key) const {
  const FileContent file = readWholeFile(localPath(Path()));
  if (file.state != FileState::Read) return std::nullopt;
  const std::optional<QByteArray> stored =
      findProfileValue(file.bytes, encodeProfileText(section, ProfileField::Section),
                       encodeProfileText(key, ProfileField::Key));
  if (!stored) return std::nullopt;
  return decodeProfileValue(*stored);
}

std::map<std::int32_t, QString> IniFile::readNumberedValues(const QString& section, std::int32_t last) const {
  std::map<std::int32_t, QString> values;
  const FileContent file = readWholeFile(localPath(Path()));
  if (file.state != FileState::Read) return values;
  for (const ProfileEntry& entry :
       findProfileEntries(file.bytes, encodeProfileText(section, ProfileField::Section))) {
    // The stored form of the number's key is its digits; ReadString would
    // find no other spelling ("01", "+1") under that key.
    const QByteArray& key = entry.key;
    const bool plain = !key.isEmpty() && key.size() <= 10 && key.front() != '0' &&
                       std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!plain) continue;
    const std::int64_t number = key.toLongLong();
    // A key given twice counts with its first value, as ReadString finds it.
    if (number <= last) values.emplace(static_cast<std::int32_t>(number), decodeProfileValue(entry.value));
  }
  return values;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  const FileContent file = readWholeFile(localPath(Path()));
  // A file that is there but cannot be read is never overwritten.
  std::error_code error = file.error;
  if (file.state != FileState::Unreadable) {
    const QByteArray text = setProfileValue(file.bytes, encodeProfileText(section, ProfileField::Section),
                                            encodeProfileText(key, ProfileField::Key),
                                            encodeProfileText(value, ProfileField::Value));
    error = replaceFile(localPath(Path()),
                        std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
  }
  if (error) throw SettingsError(Path().toStdString(), error.message());
}

void IniFile::WriteFloat(const QString& section, const QString& key, double value) {
  // The text keeps 15 significant digits, so 0.1 + 0.2 is stored as 0.3.
  WriteString(section, key, floatToStr(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace rl
