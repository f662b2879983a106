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

TEST(WorkPool, RunsEveryItemOnceOnTheThreadsItHas) {
  for (const int threads : {1, 3, 8}) {
    WorkPool pool(threads);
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
          [] {});
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i], 1) << threads << " threads, item " << i;
      EXPECT_LE(seen.size(), static_cast<std::size_t>(threads));
    }
  }
}

TEST(WorkPool, OneThreadRunsTheItemsInOrderAskingBetweenEach) {
  WorkPool pool(1);
  std::vector<std::string> trail;
  pool.run(
      3, [&](std::size_t i) { trail.push_back(std::to_string(i)); }, [&] { trail.push_back("?"); });
  EXPECT_EQ(trail, (std::vector<std::string>{"?", "0", "?", "1", "?", "2", "?"}));
}

TEST(WorkPool, TheFirstFailureStopsTheLoopAndReachesTheCaller) {
  const struct {
    const char* name;
    bool itemThrows;  // else between() throws
  } cases[] = {{"an item", true}, {"between", false}};
  for (const auto& c : cases) {
    for (const int threads : {1, 4}) {
      WorkPool pool(threads);
      std::atomic<int> begun = 0;
      std::atomic<int> asks = 0;
      const auto run = [&] {
        pool.run(
            10000,
            [&](std::size_t i) {
              ++begun;
              if (c.itemThrows && i == 5) throw std::runtime_error("item");
              std::this_thread::sleep_for(std::chrono::microseconds(50));
            },
            [&] {
              if (!c.itemThrows && ++asks == 3) throw std::runtime_error("between");
            });
      };
      EXPECT_THROW(run(), std::runtime_error) << c.name << ", " << threads << " threads";
      EXPECT_LT(begun, 10000) << c.name << ", " << threads << " threads: the loop ran on";
      // The pool serves the next loop whole.
      std::atomic<int> after = 0;
      pool.run(
          100, [&](std::size_t) { ++after; }, [] {});
      EXPECT_EQ(after, 100) << c.name;
    }
  }
}

TEST(WorkPool, OnlyTheCallerIsTheCaller) {
  WorkPool pool(4);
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
      [] {});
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
      {0, 4, 4, 32, 1},     {10, 4, 4, 32, 1},     {1000, 1, 4, 32, 4},
      {1000, 4, 4, 32, 16}, {1000, 16, 4, 32, 31}, {1000, 16, 4, 1, 64},
  };
  for (const auto& c : cases) {
    const std::vector<std::int32_t> starts = rowBands(c.height, c.threads, c.perThread, c.least);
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
