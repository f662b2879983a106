#pragma once
// Fixtures for the DXF writer's tests: a scratch folder, whole-file reads,
// an attempt to create a file without root's privileges, a slow reader on a
// FIFO with a signal that interrupts the writer, and a decimal-comma locale.
#include <atomic>
#include <string>
#include <thread>

namespace rl {

// A fresh folder under the system's temporary folder, removed with all its
// content at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

// Creates a DxfFile on path in a child process that has dropped root's
// privileges (if it had them), so that permission bits apply.
struct CreateAttempt {
  enum class Outcome { Created, Refused, CannotDropPrivileges };
  Outcome outcome;
  std::string message;  // DxfError's message when refused
};
CreateAttempt tryCreateUnprivileged(const std::string& path);

// Reads a FIFO in small pieces with pauses, on its own thread, which keeps
// SIGALRM blocked so that the timer's signals reach the writer.
class SlowPipeReader {
 public:
  explicit SlowPipeReader(std::string fifo);
  ~SlowPipeReader();
  SlowPipeReader(const SlowPipeReader&) = delete;
  SlowPipeReader& operator=(const SlowPipeReader&) = delete;
  // Waits for the writer's end of file and returns all that was read.
  std::string Finish();

 private:
  std::string fifo_;
  std::string data_;
  std::thread thread_;
};

// SIGALRM every half millisecond, installed without SA_RESTART so that
// blocked system calls return early.
class InterruptingTimer {
 public:
  InterruptingTimer();
  ~InterruptingTimer();
  InterruptingTimer(const InterruptingTimer&) = delete;
  InterruptingTimer& operator=(const InterruptingTimer&) = delete;
  int Delivered() const;
};

// Switches the process to a locale whose decimal separator is a comma: an
// installed one if any, else one compiled with localedef into scratch.
// Back to "C" at the end.
class CommaLocale {
 public:
  explicit CommaLocale(const std::string& scratch);
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool active() const { return active_; }

 private:
  bool active_ = false;
  bool set_locpath_ = false;
};

}  // namespace rl
