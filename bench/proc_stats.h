// What /proc tells about a process the benchmarks started: its CPU time and its memory.
#pragma once

#include <sys/types.h>

namespace bench {

/// utime + stime of a process so far, in seconds (0 when it cannot be read).
[[nodiscard]] double CpuSeconds(pid_t pid);
/// The resident size of a process now, in KiB (VmRSS; 0 when it cannot be read).
[[nodiscard]] long ResidentKiB(pid_t pid);
/// The peak resident size of a process, in KiB (VmHWM; 0 when it cannot be read).
[[nodiscard]] long PeakResidentKiB(pid_t pid);

}  // namespace bench
