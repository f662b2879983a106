#pragma once
// A settings file read once, for a batch that looks up many images: the
// bytes as they were when read, their sections found in one pass, so that a
// value costs the size of its section, not of the file. Values read as
// IniFile reads them (settings/ini_reader.h). Nothing is written through it;
// the windows keep IniFile, which reads the file afresh at each call.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "settings/ini_reader.h"

namespace rl {

class IniSnapshot final : public IniReader {
 public:
  // Reads the file at path; a missing or unreadable file reads as empty.
  explicit IniSnapshot(QString path);
  // Reads the file whose name in the file system's encoding is localPath,
  // exactly those bytes; path is the name Path() gives back.
  IniSnapshot(QString path, const std::string& localPath);

  // Something is at the path (read or not).
  bool found() const { return found_; }
  // Why what is at the path could not be read ("Permission denied", "Is a
  // directory"); empty when it was read or nothing is there.
  const QString& error() const { return error_; }

 private:
  std::optional<QString> read(const QString& section, const QString& key) const override;

  bool found_ = false;
  QString error_;
  QByteArray bytes_;
  // The case-folded decoded name of each section → where the first section
  // of that name stands in bytes_ (offset, length).
  QHash<QString, std::pair<qsizetype, qsizetype>> sections_;
};

}  // namespace rl
