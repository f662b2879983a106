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
  QStringList Entries() const;

 private:
  QTemporaryDir dir_;
};

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

// The CP932 bytes of a UTF-8 literal (the encoder itself is tested against
// fixed bytes in cp932_test.cpp).
QByteArray Sjis(const char* utf8);

// True when this process can write to a file without write permission (root),
// so that permission bits cannot make a write fail.
bool PermissionsAreIgnored();

// Gives up root for the unprivileged user "nobody" (65534), for tests whose
// point is that permission bits refuse a write. Exits the process when that
// fails; call it only in a child (a death-test statement).
void BecomeNobody();

}  // namespace rl::test
