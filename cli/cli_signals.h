#pragma once
// Stop requests by signal (SIGINT, SIGTERM, SIGHUP) for a batch: the handler
// only records which signal came, and the batch polls it at every
// checkpoint, so each running sheet stops within 50 rows, its temporary
// file is removed and no new sheet starts. The same signal a second time
// (Ctrl+C pressed again) ends the program at once, by that signal, leaving
// the temporary files as SIGKILL would. A signal ignored when the batch
// starts (nohup, a shell's background job) stays ignored.
#include <signal.h>

#include <array>

namespace rl {

class StopSignals {
 public:
  // Installs the handlers; one instance at a time.
  StopSignals();
  // Puts the previous handlers back.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The first signal received since construction, 0 while none came;
  // another stop signal after it is only ignored.
  int received() const;

 private:
  std::array<struct sigaction, 3> previous_{};
  std::array<bool, 3> installed_{};
};

}  // namespace rl
