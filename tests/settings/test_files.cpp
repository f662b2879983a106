#include "tests/settings/test_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "settings/cp932.h"
#include "tests/support/unprivileged.h"

namespace rl::test {

ScratchDir::ScratchDir() : dir_(QDir::tempPath() + QStringLiteral("/rl-settings-XXXXXX")) {}

QStringList ScratchDir::entries() const {
  return QDir(dir_.path())
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray readBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray sjis(const char* utf8) { return encodeCp932(QString::fromUtf8(utf8)).value_or("<not CP932>"); }

bool permissionsAreIgnored() {
  ScratchDir dir;
  const QString path = dir.File(QStringLiteral("probe"));
  writeBytes(path, "x");
  QFile::setPermissions(path, QFileDevice::ReadOwner);
  const bool writable = ::access(QFile::encodeName(path).constData(), W_OK) == 0;
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return writable;
}

void runAsOrdinaryUser(void (*body)()) {
  if (!permissionsAreIgnored()) return body();
  EXPECT_EXIT(
      {
        if (!dropRootPrivileges()) std::_Exit(77);
        body();
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace rl::test
