#pragma once
// Progress reports at a steady pace, whatever the grain of the work: the
// tracer polls the gate often, the gate reads the clock only every few
// hundred units of work and asks the progress only every few milliseconds,
// and a refusal unwinds the trace as TraceStopped.
#include <chrono>
#include <cstdint>

#include "trace/centerline_trace.h"

namespace rl::centerline {

struct TraceStopped {};

class TraceGate {
 public:
  explicit TraceGate(TraceProgress& progress) : progress_(progress) {}

  // Asks at once; throws TraceStopped on a refusal.
  void ask(TraceStage stage, std::int64_t done, std::int64_t total);
  // Starts a stage of `total` units of work, asking at once.
  void enter(TraceStage stage, std::int64_t total);
  // The work polled between two readings of the clock: a unit is about a
  // row of a sheet's pixels or a short chain's shaping, so that a stop is
  // seen within milliseconds; a poll after more work counts it as more.
  static constexpr std::int64_t kWorkPerClock = 256;

  // Asks when the last question is the progress's interval() old, looking
  // at the clock once kWorkPerClock units of work were polled since it last
  // did (at every poll when the interval is zero).
  void poll(std::int64_t done, std::int64_t work = 1);

 private:
  using Clock = std::chrono::steady_clock;

  TraceProgress& progress_;
  Clock::duration interval_ = progress_.interval();
  TraceStage stage_ = TraceStage::Reading;
  std::int64_t total_ = 0;
  std::int64_t work_ = 0;  // since the clock was read
  Clock::time_point last_ = Clock::now();
};

}  // namespace rl::centerline
