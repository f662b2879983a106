#include "trace/trace_gate.h"

namespace rl::centerline {

void TraceGate::ask(TraceStage stage, std::int64_t done, std::int64_t total) {
  last_ = Clock::now();
  if (!progress_.checkpoint(stage, done, total)) throw TraceStopped{};
}

void TraceGate::enter(TraceStage stage, std::int64_t total) {
  stage_ = stage;
  total_ = total;
  ask(stage, 0, total);
}

void TraceGate::poll(std::int64_t done, std::int64_t work) {
  if (interval_ > Clock::duration::zero()) {
    work_ += work;
    if (work_ < kWorkPerClock) return;
    work_ = 0;
  }
  if (Clock::now() - last_ >= interval_) ask(stage_, done < total_ ? done : total_, total_);
}

}  // namespace rl::centerline
