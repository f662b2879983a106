#pragma once
// The settings file: a Windows profile (INI) file in CP932. Sections and keys
// are matched without regard to letter case; every line the program does not
// write stays byte for byte as it was. Each write reaches the disk at once,
// atomically (new file beside the old one, flushed, renamed over it).
#include <cstdint>
#include <stdexcept>

#include <QByteArray>
#include <QString>

namespace rl {

// "Unable to write to <path>": a write that did not reach the file.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class IniFile {
 public:
  // Reads the file at path; a missing or unreadable file reads as empty.
  explicit IniFile(QString path);

  const QString& Path() const { return path_; }

  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  double ReadFloat(const QString& section, const QString& key, double def) const;
  bool ReadBool(const QString& section, const QString& key, bool def) const;
  std::int32_t ReadInteger(const QString& section, const QString& key, std::int32_t def) const;

  // Each throws SettingsError when the file cannot be written.
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteFloat(const QString& section, const QString& key, double value);
  void WriteBool(const QString& section, const QString& key, bool value);

 private:
  QString path_;
  QByteArray bytes_;  // the file as last read or written
};

}  // namespace rl
