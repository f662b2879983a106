#include "trace/trace_gate.h"

#include <algorithm>

namespace rl::centerline {

void TraceGate::ask(TraceStage stage, std::int64_t done, std::int64_t total) {
  last_ = Clock::now();
  if (!progress_.checkpoint(stage, done, total)) throw Stopped();
}

void TraceGate::enter(TraceStage stage, std::int64_t total) {
  stage_ = stage;
  total_ = total;
  part(0, total, total);
  ask(stage, 0, total);
}

void TraceGate::part(std::int64_t from, std::int64_t span, std::int64_t units) {
  from_ = from;
  span_ = span;
  units_ = units;
  done_ = 0;
}

void TraceGate::poll(std::int64_t done, std::int64_t work) {
  // A loop on the pool asks again with the count it began at: within a part
  // the count never goes back.
  done_ = std::max(done_, std::clamp<std::int64_t>(done, 0, std::max<std::int64_t>(units_, 0)));
  if (interval_ > Clock::duration::zero()) {
    work_ += work;
    if (work_ < kWorkPerClock) return;
    work_ = 0;
  }
  if (Clock::now() - last_ < interval_) return;
  const std::int64_t at = from_ + (units_ > 0 ? span_ * done_ / units_ : 0);
  ask(stage_, std::min(at, total_), total_);
}

}  // namespace rl::centerline
