#pragma once
// Progress reports at a steady pace, whatever the grain of the work: the
// tracer polls the gate often, the gate asks the progress only every few
// milliseconds, and a refusal unwinds the trace as Stopped (fault/stopped.h).
#include <chrono>
#include <cstdint>

#include "fault/stopped.h"
#include "trace/centerline_trace.h"

namespace rl::centerline {

class TraceGate {
 public:
  explicit TraceGate(TraceProgress& progress) : progress_(progress) {}

  // Asks at once; throws Stopped on a refusal.
  void ask(TraceStage stage, std::int64_t done, std::int64_t total);
  // Starts a stage of `total` units of work, asking at once.
  void enter(TraceStage stage, std::int64_t total);
  // Asks when the last question is the progress's interval() old.
  void poll(std::int64_t done);

 private:
  using Clock = std::chrono::steady_clock;

  TraceProgress& progress_;
  Clock::duration interval_ = progress_.interval();
  TraceStage stage_ = TraceStage::Reading;
  std::int64_t total_ = 0;
  Clock::time_point last_ = Clock::now();
};

}  // namespace rl::centerline
