// A settings file whose writer is killed (SIGKILL) at random moments. Each
// write replaces the file as a whole, so what is left must be byte for byte
// the file as it stood after some whole number of writes: never cut off,
// never empty, never a mix within one write. A killed writer may leave its
// temporary file behind; it must never be what the settings read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "settings/ini_file.h"

namespace rl {
namespace {

constexpr int kKeys = 6;
const QString kSection = QStringLiteral("plan.tif変換");

QString Key(int i) { return QStringLiteral("キー%1").arg(i); }
// Two states of very different lengths, so that a cut-off file cannot pass
// for a whole one by chance.
QString Value(bool second, int i) {
  return second ? QStringLiteral("第二-%1-").arg(i) + QString(300, QChar(u'x'))
                : QStringLiteral("1.%1").arg(i);
}

void writeFirstState(IniFile& ini) {
  for (int i = 0; i < kKeys; ++i) ini.WriteString(kSection, Key(i), Value(false, i));
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// The file after each single write of a writer that sweeps to the second
// state, back to the first, and so on, starting from start.
std::set<QByteArray> filesBetweenWrites(const QString& scratch, const QByteArray& start) {
  WriteAll(scratch, start);
  std::set<QByteArray> files{start};
  IniFile ini(scratch);
  for (const bool second : {true, false, true, false}) {
    for (int i = 0; i < kKeys; ++i) {
      ini.WriteString(kSection, Key(i), Value(second, i));
      files.insert(ReadAll(scratch));
    }
  }
  return files;
}

// Carries on the sweeps where the file shows the last writer stopped, so that
// the writers together go round every state between writes: a sweep to the
// second state has its first keys changed and the rest still in the first,
// a sweep back the other way round.
// Each finished write is reported on done.
[[noreturn]] void WriteForever(const QString& path, int done) {
  IniFile ini(path);
  const auto isSecond = [&ini](int i) {
    return ini.ReadString(kSection, Key(i), QString()) == Value(true, i);
  };
  bool second = isSecond(0) || !isSecond(kKeys - 1);
  int next = 0;
  while (next < kKeys && isSecond(next) == second) ++next;
  for (;; second = !second, next = 0) {
    for (; next < kKeys; ++next) {
      ini.WriteString(kSection, Key(next), Value(second, next));
      static_cast<void>(::write(done, "w", 1));
    }
  }
}

TEST(SettingsKill, KilledWritersLeaveAWholeFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("Rastline2.Ini");
  WriteAll(path, "; written by hand\r\n[other]\r\nkept=as it was\r\n");
  IniFile ini(path);
  writeFirstState(ini);
  const QByteArray start = ReadAll(path);
  QTemporaryDir scratchDir;
  ASSERT_TRUE(scratchDir.isValid());
  const auto simulated = std::chrono::steady_clock::now();
  const std::set<QByteArray> legal = filesBetweenWrites(scratchDir.filePath("scratch.Ini"), start);
  ASSERT_EQ(legal.size(), 2u * kKeys) << "every write changes the file, and a sweep there and back returns";
  // Kills land after 0 to 2 finished writes, anywhere within the next one or
  // two: however slow this machine is, the writers move on between kills.
  const auto write =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - simulated) /
      (4 * kKeys);
  std::uniform_int_distribution<long> pause(0, std::max<long>(100, 2 * write.count()));
  std::uniform_int_distribution<int> finished(0, 2);

  std::mt19937 random(4711);
  std::set<QByteArray> seen;
  int kills = 0;
  int strays = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(6);
  while (std::chrono::steady_clock::now() < deadline && strays == 0) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      ::close(ready[0]);
      static_cast<void>(::write(ready[1], "r", 1));
      WriteForever(path, ready[1]);
    }
    ::close(ready[1]);
    char report = 0;
    ASSERT_EQ(::read(ready[0], &report, 1), 1);
    for (int n = finished(random); n > 0; --n) ASSERT_EQ(::read(ready[0], &report, 1), 1);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    ASSERT_EQ(::kill(writer, SIGKILL), 0);
    ::close(ready[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped by itself";
    ++kills;

    const QByteArray left = ReadAll(path);
    if (!legal.contains(left)) {
      ++strays;
      ADD_FAILURE() << "after kill " << kills << " the file is no state between writes (" << left.size()
                    << " bytes):\n"
                    << left.toStdString();
    }
    seen.insert(left);
    for (int i = 0; i < kKeys; ++i) {
      const QString value = ini.ReadString(kSection, Key(i), QString());
      EXPECT_TRUE(value == Value(false, i) || value == Value(true, i)) << value.toStdString();
    }
    EXPECT_EQ(ini.ReadString("other", "kept", QString()), "as it was");
  }
  EXPECT_GE(kills, 50);
  EXPECT_EQ(seen.size(), legal.size()) << "the kills should land between every pair of writes";

  // Leftovers: only temporary files of killed writers, at most one each.
  const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  int leftovers = 0;
  for (const QString& name : names) {
    if (name == "Rastline2.Ini") continue;
    ++leftovers;
    EXPECT_TRUE(name.startsWith("Rastline2.Ini.") && name.size() == 14 + 6) << name.toStdString();
  }
  EXPECT_LE(leftovers, kills);
  RecordProperty("kills", kills);
  RecordProperty("states_seen", static_cast<int>(seen.size()));
  RecordProperty("temporary_files_left", leftovers);

  // The survivor takes the next write as any settings file does.
  ini.WriteString(kSection, Key(0), QStringLiteral("after"));
  EXPECT_EQ(ini.ReadString(kSection, Key(0), QString()), "after");
  EXPECT_EQ(ini.ReadString("other", "kept", QString()), "as it was");
}

}  // namespace
}  // namespace rl
