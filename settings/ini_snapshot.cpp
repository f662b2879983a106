#include "settings/ini_snapshot.h"

#include <QFile>
#include <utility>

#include "fileio/file_store.h"
#include "settings/cp932.h"
#include "settings/profile_escape.h"
#include "settings/profile_text.h"

namespace rl {
namespace {

// Names match as profile_text.h matches them: decoded, without regard to case.
QString sectionKey(QByteArrayView storedName) { return decodeCp932(storedName).toCaseFolded(); }

}  // namespace

IniSnapshot::IniSnapshot(QString path) : IniSnapshot(path, QFile::encodeName(path).toStdString()) {}

IniSnapshot::IniSnapshot(QString path, const std::string& localPath) : IniReader(std::move(path)) {
  FileContent file = readWholeFile(localPath);
  found_ = file.state != FileState::Missing;
  if (file.state == FileState::Unreadable) error_ = QString::fromStdString(file.error.message());
  if (file.state != FileState::Read) return;
  bytes_ = QByteArray(file.bytes.data(), static_cast<qsizetype>(file.bytes.size()));
  for (const ProfileSection& s : splitProfileSections(bytes_)) {
    // The first section of a name counts, as in profile_text.h.
    const QString name = sectionKey(s.name);
    if (!sections_.contains(name))
      sections_.insert(name, {s.text.data() - bytes_.constData(), s.text.size()});
  }
}

std::optional<QString> IniSnapshot::read(const QString& section, const QString& key) const {
  const QByteArray storedSection = encodeProfileText(section, ProfileField::Section);
  // Decoding the encoded name again builds the key the same way as for names from the file,
  // escaped ones included.
  const auto it = sections_.constFind(sectionKey(storedSection));
  if (it == sections_.cend()) return std::nullopt;
  const QByteArrayView text = QByteArrayView(bytes_).sliced(it->first, it->second);
  const std::optional<QByteArray> stored =
      findProfileValue(text, storedSection, encodeProfileText(key, ProfileField::Key));
  if (!stored) return std::nullopt;
  return decodeProfileValue(*stored);
}

}  // namespace rl
