#include "imaging/read_ahead.h"

#include <algorithm>
#include <atomic>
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

// Rows pass between the threads in blocks of a quarter of the ring: each
// side takes the lock, and wakes the other, once a block rather than once a
// row, while the other three quarters keep both sides busy.
constexpr std::int64_t kBlocksInRing = 4;

class ReadAheadSource final : public RowSource {
 public:
  ReadAheadSource(std::unique_ptr<RowSource> source, const StopCheck* stop)
      : source_(std::move(source)),
        stop_(stop),
        bytes_(static_cast<std::size_t>(rowBytes(source_->info()))),
        slots_(readAheadRows(rowBytes(source_->info()))),
        block_(std::max<std::int64_t>(slots_ / kBlocksInRing, 1)),
        ring_(static_cast<std::size_t>(slots_) * bytes_) {
    info_ = source_->info();
    worker_ = std::thread([this] { produce(); });
  }

  ~ReadAheadSource() override {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    room_.notify_all();
    worker_.join();
  }

  void readRow(std::uint8_t* row) override {
    if (next_ == known_) awaitRows();
    std::memcpy(row, slot(next_), bytes_);
    ++next_;
    if (next_ - released_ >= block_) {
      {
        std::lock_guard lock(mutex_);
        consumed_ = released_ = next_;
      }
      room_.notify_one();
    }
  }

 private:
  std::uint8_t* slot(std::int64_t n) { return ring_.data() + static_cast<std::size_t>(n % slots_) * bytes_; }

  // Hands back every row read and waits for the next block, or the failure
  // at the next row.
  void awaitRows() {
    std::unique_lock lock(mutex_);
    consumed_ = released_ = next_;
    room_.notify_one();
    const auto ready = [this] { return produced_ > next_ || failure_; };
    // While the decoder works long before a row (an interlaced image, a held
    // one), the reader asks the stop check now and then: the window lets its
    // events in there, so that the stop button is seen.
    while (stop_ && !rows_.wait_for(lock, kAskEvery, ready)) {
      lock.unlock();
      throwIfStopped(stop_);
      lock.lock();
    }
    rows_.wait(lock, ready);
    if (produced_ == next_) std::rethrow_exception(failure_);
    known_ = produced_;
  }

  // Makes rows before n known to the reader.
  void publish(std::int64_t n) {
    {
      std::lock_guard lock(mutex_);
      produced_ = n;
    }
    rows_.notify_one();
  }

  void produce() {
    const std::int64_t height = info_.height;
    std::int64_t free = 0;       // slots known free up to row free + slots_
    std::int64_t published = 0;  // rows the reader knows of
    for (std::int64_t n = 0; n < height; ++n) {
      if (n - free >= slots_) {
        // The ring is full: the reader gets what is decoded before waiting.
        if (published < n) publish(published = n);
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return cancelled_ || n - consumed_ < slots_; });
        if (cancelled_) return;
        free = consumed_;
      }
      if (cancelled_.load(std::memory_order_relaxed)) return;
      try {
        source_->readRow(slot(n));
      } catch (...) {
        std::lock_guard lock(mutex_);
        produced_ = n;
        failure_ = std::current_exception();
        rows_.notify_one();
        return;
      }
      if (n + 1 - published >= block_ || n + 1 == height) publish(published = n + 1);
    }
  }

  static constexpr std::chrono::milliseconds kAskEvery{20};

  std::unique_ptr<RowSource> source_;
  const StopCheck* stop_;
  std::size_t bytes_;
  std::int64_t slots_;
  std::int64_t block_;  // rows handed over at once
  std::vector<std::uint8_t> ring_;
  std::mutex mutex_;
  std::condition_variable rows_;  // rows decoded, or a failure
  std::condition_variable room_;  // slots freed, or cancelled
  std::int64_t produced_ = 0;     // rows decoded into the ring, as published
  std::int64_t consumed_ = 0;     // rows whose slots are free again
  std::exception_ptr failure_;
  std::atomic<bool> cancelled_{false};  // set under mutex_, so that a wait sees it
  // The reader's own: rows handed to it, rows it knows decoded, rows freed.
  std::int64_t next_ = 0;
  std::int64_t known_ = 0;
  std::int64_t released_ = 0;
  std::thread worker_;  // last: starts once everything above exists
};

}  // namespace

std::unique_ptr<RowSource> readAhead(std::unique_ptr<RowSource> source, const StopCheck* stop) {
  // Before the worker starts, which then reads it.
  source->setStopCheck(stop);
  return std::make_unique<ReadAheadSource>(std::move(source), stop);
}

}  // namespace rl
