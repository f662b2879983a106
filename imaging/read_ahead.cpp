#include "imaging/read_ahead.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace rl {

int readAheadRows(std::int64_t rowBytes) {
  constexpr std::int64_t kBudget = std::int64_t{8} << 20;
  constexpr std::int64_t kMost = 256;
  return static_cast<int>(std::clamp<std::int64_t>(kBudget / std::max<std::int64_t>(rowBytes, 1), 2, kMost));
}

namespace {

class ReadAheadSource final : public RowSource {
 public:
  ReadAheadSource(std::unique_ptr<RowSource> source, const StopCheck* stop)
      : source_(std::move(source)),
        stop_(stop),
        bytes_(static_cast<std::size_t>(rowBytes(source_->info()))),
        slots_(static_cast<std::size_t>(readAheadRows(rowBytes(source_->info())))),
        ring_(slots_ * bytes_) {
    info_ = source_->info();
    worker_ = std::thread([this] { produce(); });
  }

  ~ReadAheadSource() override {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    changed_.notify_all();
    worker_.join();
  }

  void readRow(std::uint8_t* row) override {
    std::unique_lock lock(mutex_);
    const auto ready = [this] { return produced_ > consumed_ || failure_; };
    // While the decoder works long before a row (an interlaced image, a held
    // one), the reader asks the stop check now and then: the window lets its
    // events in there, so that the stop button is seen.
    while (stop_ && !changed_.wait_for(lock, kAskEvery, ready)) {
      lock.unlock();
      throwIfStopped(stop_);
      lock.lock();
    }
    changed_.wait(lock, ready);
    if (produced_ == consumed_) std::rethrow_exception(failure_);
    lock.unlock();
    std::memcpy(row, Slot(consumed_), bytes_);
    lock.lock();
    ++consumed_;
    lock.unlock();
    changed_.notify_all();
  }

 private:
  std::uint8_t* Slot(std::int64_t n) { return ring_.data() + static_cast<std::size_t>(n % slots_) * bytes_; }

  void produce() {
    const std::int64_t height = info_.height;
    for (std::int64_t n = 0; n < height; ++n) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return cancelled_ || n - consumed_ < static_cast<std::int64_t>(slots_); });
        if (cancelled_) return;
      }
      try {
        source_->readRow(Slot(n));
      } catch (...) {
        std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        changed_.notify_all();
        return;
      }
      {
        std::lock_guard lock(mutex_);
        produced_ = n + 1;
      }
      changed_.notify_all();
    }
  }

  static constexpr std::chrono::milliseconds kAskEvery{20};

  std::unique_ptr<RowSource> source_;
  const StopCheck* stop_;
  std::size_t bytes_;
  std::size_t slots_;
  std::vector<std::uint8_t> ring_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::int64_t produced_ = 0;  // rows decoded into the ring
  std::int64_t consumed_ = 0;  // rows handed to the reader
  std::exception_ptr failure_;
  bool cancelled_ = false;
  std::thread worker_;  // last: starts once everything above exists
};

}  // namespace

std::unique_ptr<RowSource> readAhead(std::unique_ptr<RowSource> source, const StopCheck* stop) {
  // Before the worker starts, which then reads it.
  source->setStopCheck(stop);
  return std::make_unique<ReadAheadSource>(std::move(source), stop);
}

}  // namespace rl
