#pragma once
// Threads kept for the length of a trace, lent to one loop at a time: the
// loop's items are taken in turn by the pool's threads and the caller's, so
// a pool of one thread runs them in order on the caller's alone.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "trace/trace_gate.h"
#include "trace/trace_parameters.h"

namespace rl::centerline {

class WorkPool {
 public:
  // threads in all, the caller's included; at least 1.
  explicit WorkPool(int threads);
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  int threads() const { return static_cast<int>(workers_.size()) + 1; }
  // Whether this is the thread that called run(): the one that may report
  // progress from inside an item.
  bool onCaller() const { return std::this_thread::get_id() == caller_; }

  // Runs item(i) for every i in [0, count), each once, in any order and on
  // any of the threads. The caller polls gate with `done` before each item
  // it takes (as itemWork units of work) and, once none is left, every few
  // milliseconds until the others are done. The first exception, of an
  // item or of the gate (Stopped), leaves the items not yet begun
  // undone and is rethrown here once every thread is out of the loop.
  void run(std::size_t count, const std::function<void(std::size_t)>& item, TraceGate& gate,
           std::int64_t done, std::int64_t itemWork = 1);

 private:
  void work();
  // Takes items until none is left or one threw.
  void take();
  void fail(std::exception_ptr error);

  std::vector<std::thread> workers_;
  std::thread::id caller_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  // Guarded by mutex_:
  std::size_t generation_ = 0;  // one a loop
  int busy_ = 0;                // workers in the current loop
  bool closing_ = false;
  std::exception_ptr error_;
  // Set per loop before the workers wake:
  const std::function<void(std::size_t)>* item_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_ = 0;  // the next item to take; count_ or past: none
};

// The rows [0, height) cut into about `shape.perThread` bands a thread, each
// of at least `shape.leastRows` rows, or one band for one thread: band k is
// rows [bands[k], bands[k + 1]).
std::vector<std::int32_t> rowBands(std::int32_t height, int threads,
                                   const TraceParameters::Work::Bands& shape);

}  // namespace rl::centerline
