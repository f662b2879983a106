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

}  // namespace rl::test
