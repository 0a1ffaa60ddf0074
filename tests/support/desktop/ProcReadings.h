// What the kernel tells about a running process in /proc: its CPU time, memory and
// context switches, and the machine's load.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace harness {

// The CPU time of all the live threads of the process, in nanoseconds (the scheduler's
// run time of each, /proc/PID/task/*/schedstat); 0 when it is gone.
uint64_t cpuNanoseconds(pid_t pid);

// A "Name: value" line of /proc/PID/status, as a number (VmRSS and VmHWM are in kB).
std::optional<uint64_t> statusField(pid_t pid, const std::string& name);

// Voluntary and involuntary context switches of one thread, and of each live thread.
uint64_t threadContextSwitches(pid_t pid, pid_t thread);
std::map<pid_t, uint64_t> contextSwitchesByThread(pid_t pid);
// The voluntary switches alone of each live thread: each is a sleep, so they count the
// thread's wake-ups. Unlike all the switches they do not grow when a busy machine
// preempts a thread that runs.
std::map<pid_t, uint64_t> sleepsByThread(pid_t pid);
// The switches since `before` of the threads alive now, a thread started since with all
// of its own. Those of a thread that ended meanwhile are lost (the kernel keeps no
// count of them), so the figure never runs backwards as a plain sum over the threads
// alive at each end does when one of them ends.
uint64_t contextSwitchesSince(pid_t pid, const std::map<pid_t, uint64_t>& before);

// The names of the process's live threads (their comm), in no particular order.
std::vector<std::string> threadNames(pid_t pid);
// The name (comm) of one thread; empty when it is gone.
std::string threadName(pid_t pid, pid_t thread);

// The load average over the last minute, as /proc/loadavg writes it.
std::string loadAverage();

} // namespace harness
