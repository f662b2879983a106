#pragma once
// How a stage below the conversion (a decoder's whole-image pass, the white
// rule's first pass, speck removal's look-ahead) learns that the run is to
// stop while it works for a long time without handing on a row.
#include "fault/stopped.h"

namespace rl {

class StopCheck {
 public:
  virtual ~StopCheck() = default;
  // True once the run is to stop. Cheap, and safe from any thread: decoders
  // ask on the read-ahead thread, every kStopCheckRows rows or so.
  virtual bool stopRequested() const = 0;
};

inline constexpr int kStopCheckRows = 50;

// Throws Stopped when check is given and says stop.
inline void throwIfStopped(const StopCheck* check) {
  if (check && check->stopRequested()) throw Stopped();
}

}  // namespace rl
