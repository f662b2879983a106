#include "cli/cli_batch.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <new>
#include <thread>

#include "cli/cli_names.h"
#include "cli/cli_output.h"
#include "dxf/dxf_error.h"
#include "imaging/image_error.h"

namespace rl {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the progress line reads of one thread's sheet.
struct Slot {
  std::atomic<bool> busy{false};
  std::atomic<std::int32_t> row{0};
  std::atomic<std::int32_t> height{0};
};

// Feeds a thread's slot and the batch's row count; stops on request.
class SlotProgress : public ConversionProgress {
 public:
  SlotProgress(Slot& slot, std::atomic<std::int64_t>& rowsDone, const std::function<bool()>& stop)
      : slot_(slot), rowsDone_(rowsDone), stop_(stop) {}
  bool checkpoint(std::int32_t row) override {
    rowsDone_ += row - slot_.row.exchange(row);
    return !stop_();
  }
  bool stageCheckpoint(TraceStage, std::int64_t, std::int64_t) override { return !stop_(); }
  bool stopRequested() const override { return stop_(); }

 private:
  Slot& slot_;
  std::atomic<std::int64_t>& rowsDone_;
  const std::function<bool()>& stop_;
};

class Runner {
 public:
  explicit Runner(const BatchSetup& setup) : setup_(setup), slots_(static_cast<std::size_t>(threadCount())) {}

  BatchTotals run(BatchListener& listener, std::chrono::milliseconds tick) {
    BatchTotals totals;
    totals.sheets = static_cast<int>(setup_.jobs.size());
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    active_ = static_cast<int>(slots_.size());
    for (Slot& slot : slots_) threads.emplace_back([this, &slot] { work(slot); });

    Clock::time_point lastTick = start;
    for (bool allEnded = false; !allEnded;) {
      std::deque<SheetOutcome> ended;
      {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, tick, [this] { return !ended_.empty() || active_ == 0; });
        ended.swap(ended_);
        allEnded = active_ == 0;
      }
      for (const SheetOutcome& o : ended) {
        count(o, totals);
        listener.sheetDone(o);
      }
      if (!allEnded && Clock::now() - lastTick >= tick) {
        lastTick = Clock::now();
        listener.progress(snapshot(totals, start));
      }
    }
    for (std::thread& t : threads) t.join();
    // A stop leaves the jobs no thread took; they are accounted for too.
    for (std::size_t i = std::min<std::size_t>(next_, setup_.jobs.size()); i < setup_.jobs.size(); ++i) {
      SheetOutcome o;
      o.job = setup_.jobs[i];
      o.status = SheetStatus::NotStarted;
      count(o, totals);
      listener.sheetDone(o);
    }
    totals.seconds = secondsSince(start);
    return totals;
  }

 private:
  int threadCount() const {
    const int jobs = static_cast<int>(setup_.jobs.size());
    return std::max(0, std::min(std::max(1, setup_.threads), jobs));
  }

  void work(Slot& slot) {
    while (!setup_.stopRequested()) {
      const std::size_t i = next_++;
      if (i >= setup_.jobs.size()) break;
      SheetOutcome outcome = convertSheet(setup_.jobs[i], slot);
      std::lock_guard lock(mutex_);
      ended_.push_back(std::move(outcome));
      changed_.notify_one();
    }
    std::lock_guard lock(mutex_);
    --active_;
    changed_.notify_one();
  }

  SheetOutcome convertSheet(const SheetJob& job, Slot& slot) {
    SheetOutcome o;
    o.job = job;
    const Clock::time_point start = Clock::now();
    std::error_code ignored;
    if (setup_.skipExisting && std::filesystem::exists(localFileName(job.output), ignored)) {
      o.status = SheetStatus::Skipped;
      return o;
    }
    try {
      convertInto(o, slot);
    } catch (const Fault& e) {
      o.error = QString::fromUtf8(e.what());
      o.fault = QString::fromUtf8(faultKindName(e.kind()));
    } catch (const std::bad_alloc&) {
      o.error = QStringLiteral("out of memory");
    } catch (const std::exception& e) {
      o.error = QString::fromUtf8(e.what());
    }
    slot.busy = false;
    o.seconds = secondsSince(start);
    return o;
  }

  // Fills o; throws what opening and converting throw.
  void convertInto(SheetOutcome& o, Slot& slot) {
    const std::string imagePath = localFileName(o.job.image);
    std::unique_ptr<RowSource> first = setup_.open(imagePath);
    const RasterInfo info = first->info();
    o.width = info.width;
    o.height = info.height;
    heightsSeen_ += info.height;
    ++sheetsSeen_;
    slot.row = 0;
    slot.height = info.height;
    slot.busy = true;

    SheetOptions options = sheetOptions(setup_.options, o.job.image, info);
    options.options.traceThreads = std::max(1, setup_.cores / std::max(1, threadCount()));
    if (!options.error.isEmpty()) {
      o.error = options.error;
      o.fault = QString::fromUtf8(faultKindName(options.fault));
      return;
    }
    PendingDxfOutput output(localFileName(o.job.output));
    const RowSourceOpener opener = [&]() -> std::unique_ptr<RowSource> {
      if (first) return std::move(first);
      return setup_.open(imagePath);
    };
    SlotProgress progress(slot, rowsDone_, setup_.stopRequested);
    ConversionResult result;
    try {
      result = setup_.convert(opener, output.temporaryPath(), options.options, progress);
    } catch (const DxfError& e) {
      throw output.namingFinal(e);
    }
    if (!result.finished) {
      o.status = SheetStatus::Interrupted;
      o.error = QStringLiteral("stopped");
      return;
    }
    output.commit();
    rowsDone_ += info.height - slot.row.exchange(info.height);
    o.status = SheetStatus::Converted;
    o.entities = result.entities;
    o.texts = result.texts;
    o.bytes = result.bytes;
  }

  void count(const SheetOutcome& o, BatchTotals& t) const {
    switch (o.status) {
      case SheetStatus::Converted:
        ++t.converted;
        t.entities += o.entities;
        t.bytes += o.bytes;
        break;
      case SheetStatus::Skipped:
        ++t.skipped;
        break;
      case SheetStatus::Failed:
        ++t.failed;
        break;
      case SheetStatus::Interrupted:
        ++t.interrupted;
        break;
      case SheetStatus::NotStarted:
        ++t.notStarted;
        break;
    }
  }

  ProgressSnapshot snapshot(const BatchTotals& t, Clock::time_point start) const {
    ProgressSnapshot s;
    s.sheetsDone = t.converted + t.skipped + t.failed + t.interrupted;
    s.sheetsTotal = t.sheets;
    for (const Slot& slot : slots_)
      if (slot.busy) s.running.push_back({slot.row, slot.height});
    s.rowsDone = rowsDone_;
    s.heightsSeen = heightsSeen_;
    s.sheetsSeen = sheetsSeen_;
    s.elapsedSeconds = secondsSince(start);
    return s;
  }

  const BatchSetup& setup_;
  std::deque<Slot> slots_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::int64_t> rowsDone_{0};
  std::atomic<std::int64_t> heightsSeen_{0};
  std::atomic<int> sheetsSeen_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<SheetOutcome> ended_;  // guarded by mutex_
  int active_ = 0;                  // threads still working; guarded by mutex_
};

}  // namespace

BatchTotals runBatch(const BatchSetup& setup, BatchListener& listener, std::chrono::milliseconds tick) {
  return Runner(setup).run(listener, tick);
}

}  // namespace rl
