// How many CPUs this process may run on, as the compiler sizes its worker
// threads.
#pragma once

namespace tome {

// The CPUs in the process's affinity mask (at least 1).
int UsableCpus();

}  // namespace tome
