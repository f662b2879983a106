#pragma once
// How many CPUs this process may run on: its affinity, as nproc, taskset
// and a batch system's CPU binding set it, not the machine's count.
namespace rl {

// At least 1.
int usableCores();

}  // namespace rl
