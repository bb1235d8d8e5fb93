/*
 * Counts the affinity mask's CPUs or, if that call fails, the hardware's.
 */
#include "platform/usable_cpus.h"

#include <sched.h>

#include <thread>

namespace tome {

int UsableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
  const unsigned cpus = std::thread::hardware_concurrency();
  // hardware_concurrency() gives 0 when it cannot tell.
  return cpus > 0 ? static_cast<int>(cpus) : 1;
}

}  // namespace tome
