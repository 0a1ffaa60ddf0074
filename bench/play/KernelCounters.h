// The kernel's counters over a play (perf stat): CPU time of all threads, ended ones
// too, and the system calls and context switches of all threads and of the main thread
// alone.
#pragma once

#include "support/desktop/ChildProcess.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace play {

struct CounterFigures {
    std::optional<double> taskClockMs; // all threads
    std::optional<double> allSyscalls, mainSyscalls;
    std::optional<double> allSwitches, mainSwitches;
};

class KernelCounters {
  public:
    // Attaches two perf stat to the process, their output in `prefix`.all.csv and
    // `prefix`.main.csv, and gives them a moment to attach.
    KernelCounters(pid_t pid, const std::string& prefix);
    ~KernelCounters();
    KernelCounters(const KernelCounters&) = delete;
    KernelCounters& operator=(const KernelCounters&) = delete;

    // Stops counting (perf writes its counts on SIGINT) and reads the counts.
    CounterFigures stop();

  private:
    std::string prefix_;
    std::unique_ptr<harness::ChildProcess> all_, main_;
};

} // namespace play
