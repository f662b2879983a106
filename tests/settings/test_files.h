#pragma once
// Small file helpers for the settings tests.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace rl::test {

// A fresh folder removed at the end of the test.
class ScratchDir {
 public:
  ScratchDir();
  QString File(const QString& name) const { return dir_.filePath(name); }
  QString Path() const { return dir_.path(); }
  // Names in the folder, sorted (hidden ones included).
  QStringList entries() const;

 private:
  QTemporaryDir dir_;
};

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// The CP932 bytes of a UTF-8 literal (the encoder itself is tested against
// fixed bytes in cp932_test.cpp).
QByteArray sjis(const char* utf8);

// True when this process can write to a file without write permission (root),
// so that permission bits cannot make a write fail.
bool permissionsAreIgnored();

// Runs a test body that relies on permission bits refusing a write: directly,
// or, when this process is root (whom the bits do not stop), as the
// unprivileged user 65534 in a child whose failures fail the calling test.
void runAsOrdinaryUser(void (*body)());

}  // namespace rl::test
