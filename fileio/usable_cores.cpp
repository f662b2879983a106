#include "fileio/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace rl {

int usableCores() {
  // The set grows until the kernel takes it: machines may have more CPUs
  // than a cpu_set_t holds.
  for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    const int status = sched_getaffinity(0, size, set);
    const int count = status == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (status == 0) return std::max(1, count);
    if (errno != EINVAL) break;
  }
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace rl
