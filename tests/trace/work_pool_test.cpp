// The pool runs every item once on any number of threads, hands the first
// failure back to its caller once every thread is out, and cuts rows into
// bands that cover the sheet.
#include "trace/work_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>

namespace rl::centerline {
namespace {

// Answers at every poll, and refuses the refuseAt-th question (0: never).
class AskedProgress : public TraceProgress {
 public:
  explicit AskedProgress(int refuseAt = 0) : refuseAt_(refuseAt) {}
  bool checkpoint(TraceStage, std::int64_t, std::int64_t) override { return ++asks != refuseAt_; }
  std::chrono::milliseconds interval() const override { return std::chrono::milliseconds(0); }
  std::atomic<int> asks = 0;

 private:
  int refuseAt_;
};

TEST(WorkPool, RunsEveryItemOnceOnTheThreadsItHas) {
  for (const int threads : {1, 3, 8}) {
    WorkPool pool(threads);
    AskedProgress progress;
    TraceGate gate(progress);
    EXPECT_EQ(pool.threads(), threads);
    for (const std::size_t count : {0u, 1u, 1000u}) {
      std::vector<std::atomic<int>> runs(count);
      std::mutex mutex;
      std::set<std::thread::id> seen;
      pool.run(
          count,
          [&](std::size_t i) {
            ++runs[i];
            const std::lock_guard lock(mutex);
            seen.insert(std::this_thread::get_id());
          },
          gate, 0);
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i], 1) << threads << " threads, item " << i;
      EXPECT_LE(seen.size(), static_cast<std::size_t>(threads));
    }
  }
}

TEST(WorkPool, OneThreadRunsTheItemsInOrderAskingBeforeEach) {
  WorkPool pool(1);
  AskedProgress progress;
  TraceGate gate(progress);
  std::vector<std::string> trail;
  pool.run(
      3,
      [&](std::size_t i) { trail.push_back(std::to_string(i) + " after " + std::to_string(progress.asks)); },
      gate, 0);
  EXPECT_EQ(trail, (std::vector<std::string>{"0 after 1", "1 after 2", "2 after 3"}));
}

TEST(WorkPool, TheFirstFailureStopsTheLoopAndReachesTheCaller) {
  const struct {
    const char* name;
    bool itemThrows;  // else the progress refuses
  } cases[] = {{"an item", true}, {"a refusal", false}};
  for (const auto& c : cases) {
    for (const int threads : {1, 4}) {
      WorkPool pool(threads);
      AskedProgress progress(c.itemThrows ? 0 : 3);
      TraceGate gate(progress);
      std::atomic<int> begun = 0;
      const auto run = [&] {
        pool.run(
            10000,
            [&](std::size_t i) {
              ++begun;
              if (c.itemThrows && i == 5) throw std::runtime_error("item");
              std::this_thread::sleep_for(std::chrono::microseconds(50));
            },
            gate, 0);
      };
      if (c.itemThrows)
        EXPECT_THROW(run(), std::runtime_error) << threads << " threads";
      else
        EXPECT_THROW(run(), Stopped) << threads << " threads";
      EXPECT_LT(begun, 10000) << c.name << ", " << threads << " threads: the loop ran on";
      // The pool serves the next loop whole.
      AskedProgress passing;
      TraceGate open(passing);
      std::atomic<int> after = 0;
      pool.run(
          100, [&](std::size_t) { ++after; }, open, 0);
      EXPECT_EQ(after, 100) << c.name;
    }
  }
}

TEST(WorkPool, OnlyTheCallerIsTheCaller) {
  WorkPool pool(4);
  AskedProgress progress;
  TraceGate gate(progress);
  std::atomic<int> onCaller = 0, elsewhere = 0;
  const std::thread::id caller = std::this_thread::get_id();
  pool.run(
      400,
      [&](std::size_t) {
        const bool mine = std::this_thread::get_id() == caller;
        EXPECT_EQ(pool.onCaller(), mine);
        ++(mine ? onCaller : elsewhere);
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      },
      gate, 0);
  EXPECT_GT(onCaller, 0);
  EXPECT_GT(elsewhere, 0);
}

TEST(RowBands, CoverTheRowsInOrderNoBandThinnerThanAsked) {
  const struct {
    std::int32_t height;
    int threads, perThread;
    std::int32_t least;
    std::size_t bands;
  } cases[] = {
      {0, 4, 4, 32, 1},     {10, 4, 4, 32, 1},     {1000, 1, 4, 32, 1},  {1000, 2, 4, 32, 8},
      {1000, 4, 4, 32, 16}, {1000, 16, 4, 32, 31}, {1000, 16, 4, 1, 64},
  };
  for (const auto& c : cases) {
    const std::vector<std::int32_t> starts = rowBands(c.height, c.threads, {c.least, c.perThread});
    ASSERT_EQ(starts.size(), c.bands + 1) << c.height << " rows, " << c.threads << " threads";
    EXPECT_EQ(starts.front(), 0);
    EXPECT_EQ(starts.back(), c.height);
    for (std::size_t k = 0; k + 1 < starts.size(); ++k)
      if (c.height >= c.least)
        EXPECT_GE(starts[k + 1] - starts[k], c.least) << c.height << " rows, band " << k;
  }
}

}  // namespace
}  // namespace rl::centerline
