/*
 * Spawns a program whose two output streams go to scratch files and hands back its ending and
 * their contents. The constructor makes the files and starts the child, wait() reaps it and then
 * reads and deletes the files, and the destructor kills and reaps a child that nobody waited for.
 * pid_ carries that state: positive while a child is still to be reaped, -1 once wait() has done
 * so. Call wait() once, and read pid() before it.
 */
#include "tests/cli/cli_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace rl::test {
namespace {

QByteArray readAndRemove(const QString& path) {
  QFile f(path);
  QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  f.remove();
  return bytes;
}

// Auto-removal is off so that the file outlives this object: the child opens it later by name,
// without O_CREAT.
QString scratchFile(const char* pattern) {
  QTemporaryFile f(QDir::temp().filePath(QString::fromUtf8(pattern)));
  f.setAutoRemove(false);
  if (!f.open()) throw std::runtime_error("no scratch file");
  return f.fileName();
}

}  // namespace

RunningProgram::RunningProgram(const QString& program, const QStringList& arguments, const QString& folder,
                               const QString& stdinFile)
    : outFile_(scratchFile("rl-out-XXXXXX")), errFile_(scratchFile("rl-err-XXXXXX")) {
  std::vector<std::string> words{QFile::encodeName(program).toStdString()};
  for (const QString& a : arguments) words.push_back(QFile::encodeName(a).toStdString());
  std::vector<char*> argv;
  // The pointers are taken only once words is complete, because a later push_back could move the
  // strings and leave argv dangling.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  std::vector<char*> envp;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    if (entry.starts_with("QT_QPA_PLATFORM=") || entry.starts_with("DISPLAY=") ||
        entry.starts_with("WAYLAND_DISPLAY="))
      continue;
    envp.push_back(*e);
  }
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string in = stdinFile.isEmpty() ? "/dev/null" : QFile::encodeName(stdinFile).toStdString();
  const std::string out = QFile::encodeName(outFile_).toStdString();
  const std::string err = QFile::encodeName(errFile_).toStdString();
  const std::string dir = QFile::encodeName(folder).toStdString();
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_TRUNC, 0);
  // File actions run in the order they were added. The change of folder comes last, so a relative
  // stdinFile is resolved from the parent's working folder, while a relative program path is
  // resolved from the new one.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // The stop signals as a shell's foreground job has them, whatever this
  // process inherited.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Without these two flags the signal sets above would be ignored.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const int rc = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + words[0]);
}

RunningProgram::~RunningProgram() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  QFile::remove(outFile_);
  QFile::remove(errFile_);
}

// While the child runs, waitid succeeds and leaves si_pid at the zero set here; a failed call
// counts as not running.
bool RunningProgram::running() const {
  siginfo_t info{};
  // WNOWAIT: look without reaping, so that wait() still gets the status.
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

ProgramRun RunningProgram::wait() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Keeps the destructor from killing a process that has since been given the same number.
  pid_ = -1;
  ProgramRun run;
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.out = readAndRemove(outFile_);
  run.err = readAndRemove(errFile_);
  return run;
}

ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& folder,
                      const QString& stdinFile) {
  return RunningProgram(program, arguments, folder, stdinFile).wait();
}

}  // namespace rl::test
