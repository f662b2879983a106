#pragma once
// The built program as a child process, started the way a shell or a batch
// system starts it: no display (QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY
// removed from its environment), its own working folder, standard output
// and error caught in files.
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rl::test {

struct ProgramRun {
  int exitCode = -1;  // -1 when a signal ended it
  int signal = 0;     // the signal that ended it
  QByteArray out;
  QByteArray err;
};

class RunningProgram {
 public:
  // Starts program with arguments in folder; stdinFile ("" for /dev/null) is
  // its standard input.
  RunningProgram(const QString& program, const QStringList& arguments, const QString& folder,
                 const QString& stdinFile = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  pid_t pid() const { return pid_; }
  // True while the child has not ended (it is not reaped).
  bool running() const;
  ProgramRun wait();

 private:
  pid_t pid_ = -1;
  QString outFile_;
  QString errFile_;
};

// Runs it to its end.
ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& folder,
                      const QString& stdinFile = {});

}  // namespace rl::test
