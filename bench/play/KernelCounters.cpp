// Two perf stat in CSV form (-x,), one inheriting into new threads, one on the main
// thread alone.
#include "play/KernelCounters.h"

#include "play/Pause.h"
#include "play/PerfOutput.h"
#include "support/headless/TempDir.h"

#include <csignal>

namespace play {

// Two perf processes count beside the measured one from construction until stop(), and the file
// name prefix ties each to the CSV file it leaves behind. stop() ends both, then parses the two
// files into one CounterFigures, where a count that perf could not take stays empty. The
// destructor ends perf when an exception passes stop() by.
KernelCounters::KernelCounters(pid_t pid, const std::string& prefix) : prefix_(prefix) {
    const std::string id = std::to_string(pid);
    all_ = std::make_unique<harness::ChildProcess>(
        std::vector<std::string>{"perf", "stat", "-x,", "-e",
                                 "task-clock,raw_syscalls:sys_enter,context-switches", "-p", id,
                                 "-o", prefix + ".all.csv"},
        harness::ChildOptions{});
    main_ = std::make_unique<harness::ChildProcess>(
        std::vector<std::string>{"perf", "stat", "-x,", "--no-inherit", "-e",
                                 "raw_syscalls:sys_enter,context-switches", "-t", id, "-o",
                                 prefix + ".main.csv"},
        harness::ChildOptions{});
    nap(0.2); // perf attaches
}

KernelCounters::~KernelCounters() {
    if (all_) all_->stop(SIGINT);
    if (main_) main_->stop(SIGINT);
}

CounterFigures KernelCounters::stop() {
    // Both are signalled before either is waited for, so that the two counts end at nearly the
    // same moment. The files are read after the waits, as perf fills them when it ends.
    all_->signal(SIGINT);
    main_->signal(SIGINT);
    all_->waitForExit(std::chrono::seconds(5));
    main_->waitForExit(std::chrono::seconds(5));
    const std::string all = harness::readFile(prefix_ + ".all.csv");
    const std::string main = harness::readFile(prefix_ + ".main.csv");
    CounterFigures figures;
    figures.taskClockMs = counterOf(all, "task-clock");
    figures.allSyscalls = counterOf(all, "raw_syscalls:sys_enter");
    figures.allSwitches = counterOf(all, "context-switches");
    figures.mainSyscalls = counterOf(main, "raw_syscalls:sys_enter");
    figures.mainSwitches = counterOf(main, "context-switches");
    return figures;
}

} // namespace play
