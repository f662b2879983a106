// The cores counted are those this thread may run on, as taskset sets them,
// not the machine's.
#include "fileio/usable_cores.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace rl {
namespace {

TEST(UsableCores, FollowTheAffinity) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(usableCores(), CPU_COUNT(&all));
  // Narrowed to its first CPU, then to two where it has two.
  cpu_set_t fewer;
  CPU_ZERO(&fewer);
  int kept = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &all)) continue;
    CPU_SET(cpu, &fewer);
    ++kept;
    ASSERT_EQ(sched_setaffinity(0, sizeof fewer, &fewer), 0);
    EXPECT_EQ(usableCores(), kept);
    if (kept == 2) break;
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
}  // namespace rl
