#include "trace/work_pool.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace rl::centerline {
namespace {

// How often a caller with nothing left to take calls between().
constexpr std::chrono::milliseconds kWaitingPoll(4);

}  // namespace

WorkPool::WorkPool(int threads) {
  for (int k = 1; k < threads; ++k) workers_.emplace_back([this] { work(); });
}

WorkPool::~WorkPool() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkPool::work() {
  std::size_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return closing_ || generation_ != seen; });
      if (closing_) return;
      seen = generation_;
    }
    take();
    const std::lock_guard lock(mutex_);
    if (--busy_ == 0) idle_.notify_all();
  }
}

void WorkPool::take() {
  for (;;) {
    const std::size_t i = next_.fetch_add(1);
    if (i >= count_) return;
    try {
      (*item_)(i);
    } catch (...) {
      fail(std::current_exception());
      return;
    }
  }
}

void WorkPool::fail(std::exception_ptr error) {
  const std::lock_guard lock(mutex_);
  if (!error_) error_ = std::move(error);
  next_.store(count_);
}

void WorkPool::run(std::size_t count, const std::function<void(std::size_t)>& item, TraceGate& gate,
                   std::int64_t done, std::int64_t itemWork) {
  if (count == 0) return;
  {
    const std::lock_guard lock(mutex_);
    item_ = &item;
    caller_ = std::this_thread::get_id();
    count_ = count;
    next_.store(0);
    error_ = nullptr;
    busy_ = static_cast<int>(workers_.size());
    ++generation_;
  }
  wake_.notify_all();
  for (;;) {
    try {
      gate.poll(done, itemWork);
    } catch (...) {
      fail(std::current_exception());
      break;
    }
    const std::size_t i = next_.fetch_add(1);
    if (i >= count) break;
    try {
      item(i);
    } catch (...) {
      fail(std::current_exception());
      break;
    }
  }
  std::exception_ptr error;
  {
    std::unique_lock lock(mutex_);
    while (!idle_.wait_for(lock, kWaitingPoll, [&] { return busy_ == 0; })) {
      if (error_) continue;
      lock.unlock();
      try {
        // Milliseconds have passed: time to look at the clock.
        gate.poll(done, TraceGate::kWorkPerClock);
      } catch (...) {
        fail(std::current_exception());
      }
      lock.lock();
    }
    error = std::exchange(error_, nullptr);
  }
  if (error) std::rethrow_exception(error);
}

std::vector<std::int32_t> rowBands(std::int32_t height, int threads,
                                   const TraceParameters::Work::Bands& shape) {
  // One thread works best on the sheet whole: no band's halo read again.
  if (threads <= 1) return {0, height};
  const std::int64_t wanted = std::int64_t{std::max(1, threads)} * std::max(1, shape.perThread);
  const std::int64_t byRows = std::max<std::int64_t>(1, height / std::max<std::int32_t>(1, shape.leastRows));
  const std::int64_t bands = std::max<std::int64_t>(1, std::min(wanted, byRows));
  std::vector<std::int32_t> starts;
  for (std::int64_t k = 0; k <= bands; ++k) starts.push_back(static_cast<std::int32_t>(height * k / bands));
  return starts;
}

}  // namespace rl::centerline
