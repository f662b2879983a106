#pragma once
// The settings file: a Windows profile (INI) file in CP932. Sections and keys
// are matched without regard to letter case; every line the program does not
// write stays byte for byte as it was. Nothing is cached: each call reads the
// file afresh, and each write reaches the disk at once, atomically (new file
// beside the old one, flushed, renamed over it; rewritten in place where the
// folder takes no new file, fileio/file_store.h).
//
// Names and values that the raw CP932 form cannot carry (characters outside
// CP932, line breaks, "]" in a section name, ...) are stored in the escaped
// form of settings/profile_escape.h and read back exactly. Blanks around a
// value are not part of it: they are not stored.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "fault/fault.h"
#include "settings/ini_reader.h"

namespace rl {

// A write that did not reach the file: "Unable to write to <path>: <reason>",
// for people "設定ファイルに書き込めません: <path> (<reason>)".
class SettingsError : public Fault {
 public:
  SettingsError(const std::string& path, const std::string& reason)
      : Fault(FaultKind::Settings, "Unable to write to " + path + ": " + reason,
              "設定ファイルに書き込めません: " + path + " (" + reason + ")") {}
};

class IniFile final : public IniReader {
 public:
  // The file at path; a missing or unreadable file reads as empty.
  explicit IniFile(QString path);

  // The values of the keys of section that are the decimal text of a number
  // from 1 to last (no sign, no leading zeros), by that number, each as
  // ReadString gives it. One pass over the file, whatever last is.
  std::map<std::int32_t, QString> readNumberedValues(const QString& section, std::int32_t last) const;

  // Each throws SettingsError when the file cannot be written; the file is
  // then untouched. A file that exists but cannot be read is never
  // overwritten.
  void WriteString(const QString& section, const QString& key, const QString& value);
  // floatToStr of value.
  void WriteFloat(const QString& section, const QString& key, double value);
  // "1" or "0".
  void WriteBool(const QString& section, const QString& key, bool value);

 private:
  std::optional<QString> read(const QString& section, const QString& key) const override;
};

}  // namespace rl
