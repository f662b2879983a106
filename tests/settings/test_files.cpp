/*
 * Gives the settings tests a scratch folder, byte-exact file access and CP932 encoding of
 * literals.
 */
#include "tests/settings/test_files.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "settings/cp932.h"

namespace rl::test {

ScratchDir::ScratchDir() : dir_(QDir::tempPath() + QStringLiteral("/rl-settings-XXXXXX")) {}

QStringList ScratchDir::entries() const {
  return QDir(dir_.path())
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray readBytes(const QString& path) {
  QFile f(path);
  // A file that cannot be opened reads like an empty one.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// Text that CP932 cannot hold gives the marker instead of stopping the test.
QByteArray sjis(const char* utf8) { return encodeCp932(QString::fromUtf8(utf8)).value_or("<not CP932>"); }

}  // namespace rl::test
