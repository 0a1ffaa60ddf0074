// What the kernel tells about a running process in /proc: its CPU time, memory, write
// calls and context switches, and the machine's load.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace harness {

// The CPU time of all the live threads of the process, in nanoseconds (the scheduler's
// run time of each, /proc/PID/task/*/schedstat); 0 when it is gone.
uint64_t cpuNanoseconds(pid_t pid);

// A "Name: value" line of /proc/PID/status, as a number (VmRSS and VmHWM are in kB).
std::optional<uint64_t> statusField(pid_t pid, const std::string& name);

// The write calls the process has made (syscw of /proc/PID/io).
std::optional<uint64_t> writeCalls(pid_t pid);

// Voluntary and involuntary context switches of one thread, and of all live threads.
uint64_t threadContextSwitches(pid_t pid, pid_t thread);
uint64_t contextSwitches(pid_t pid);

// The load average over the last minute, as /proc/loadavg writes it.
std::string loadAverage();

} // namespace harness
