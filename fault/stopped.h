#pragma once
// The one way a run unwinds when it is asked to stop, from any stage: the
// decoders, the read-ahead, the white rules, speck removal, the spool, the
// reading of text and the trace. A stop is asked for, not a failure: it is no
// Fault, so no handler of failures takes it for one and reports a kind and a
// cause; it is a std::exception so that what carries exceptions across
// threads (the read-ahead) carries it as any other. What threw it is spent.
// convertImage ends the file with what was drawn, the window's trace overlay
// drops its trace.
#include <exception>

namespace rl {

class Stopped : public std::exception {
 public:
  const char* what() const noexcept override { return "stopped"; }
};

}  // namespace rl
