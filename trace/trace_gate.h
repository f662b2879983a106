#pragma once
// Progress reports at a steady pace, whatever the grain of the work: the
// tracer polls the gate often, the gate reads the clock only every few
// hundred units of work and asks the progress only every few milliseconds,
// and a refusal unwinds the trace as Stopped (fault/stopped.h).
// A stage's total is laid out in parts, one a step of the trace, each
// counting its own work and reported within its own share of the total, so
// that what is reported never goes back.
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
  // Starts a stage of `total` units of work, asking at once; until part()
  // it is one part, counted in those units.
  void enter(TraceStage stage, std::int64_t total);
  // The next part of the stage: `units` of its own work, reported within
  // [from, from + span) of the stage's total.
  void part(std::int64_t from, std::int64_t span, std::int64_t units);
  // Counts the part in `units` of its own from now on (a step that learns
  // its work only once begun).
  void partUnits(std::int64_t units) { units_ = units; }

  // The work polled between two readings of the clock: a unit is about a
  // row of a sheet's pixels or a short chain's shaping, so that a stop is
  // seen within milliseconds; a poll after more work counts it as more.
  static constexpr std::int64_t kWorkPerClock = 256;

  // Asks, when the last question is the progress's interval() old, with
  // `done` of the part's units (clamped to the part, and never below a count
  // polled before in it), looking at the clock
  // once kWorkPerClock units of work were polled since it last did (at
  // every poll when the interval is zero).
  void poll(std::int64_t done, std::int64_t work = 1);
  // Asks as poll() does, with the part's last count.
  void poll() { poll(done_); }
  // Asks at once that the stage is done.
  void finish() { ask(stage_, total_, total_); }

 private:
  using Clock = std::chrono::steady_clock;

  TraceProgress& progress_;
  Clock::duration interval_ = progress_.interval();
  TraceStage stage_ = TraceStage::Reading;
  std::int64_t total_ = 0;
  std::int64_t from_ = 0;
  std::int64_t span_ = 0;
  std::int64_t units_ = 0;
  std::int64_t done_ = 0;
  std::int64_t work_ = 0;  // since the clock was read
  Clock::time_point last_ = Clock::now();
};

}  // namespace rl::centerline
