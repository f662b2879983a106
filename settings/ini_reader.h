#pragma once
// The typed reads of a settings file, the same whether the file is read
// afresh at each value (IniFile, settings/ini_file.h) or once for a batch
// (IniSnapshot, settings/ini_snapshot.h): the two differ only in where a
// key's stored value is found.
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace rl {

class IniReader {
 public:
  const QString& Path() const { return path_; }

  // The value, or def when the key is missing. Values are read up to 2047
  // bytes of the file.
  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // def when the key is missing, empty, no number (settings/number_text.h) or
  // beyond the range of a double.
  double ReadFloat(const QString& section, const QString& key, double def) const;
  // true for a non-zero integer; def when missing or unreadable.
  bool ReadBool(const QString& section, const QString& key, bool def) const;
  // def when missing, unreadable or beyond 32 bits.
  std::int32_t ReadInteger(const QString& section, const QString& key, std::int32_t def) const;

 protected:
  explicit IniReader(QString path) : path_(std::move(path)) {}
  ~IniReader() = default;
  IniReader(const IniReader&) = default;
  IniReader& operator=(const IniReader&) = default;

  // The decoded value of the key; nullopt when the key is missing.
  virtual std::optional<QString> read(const QString& section, const QString& key) const = 0;

 private:
  QString path_;
};

}  // namespace rl
