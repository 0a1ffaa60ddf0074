// A program as a child process: its environment changed for it alone, started in a
// folder of its own, its output kept in a file or handed to a pipe, as another user where
// asked, every wait bounded.
#pragma once

#include "support/desktop/DesktopUser.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace harness {

struct ProcessExit {
    bool exited = false; // by returning from main or calling exit, not by a signal
    int code = -1;       // the exit code, or the signal's number when not exited
};

struct ChildOptions {
    // Variables to set (a value) or to remove (nullopt) for the child alone.
    std::map<std::string, std::optional<std::string>> environment;
    std::string folder;             // its current directory; empty: ours
    std::string log;                // stdout and stderr go here; empty: /dev/null
    std::vector<int> closedStreams; // standard streams (0, 1, 2) closed before the exec
    // Descriptors of ours the child gets, by the number it sees each under: a pipe's end
    // as its standard output (1), say, in place of /dev/null and the log. A number above
    // 2 can only be the descriptor's own: one kept open for the program (ours are made
    // with O_CLOEXEC, so that no other child takes them).
    std::map<int, int> descriptors{};
    // The child gets `environment`'s values alone, none of ours.
    bool cleanEnvironment = false;
    // Runs as this user, in its group alone (we are root then).
    std::optional<DesktopUser> user{};
    // SIGTERM reaches the child when the test program ends, even by a crash.
    bool endsWithUs = false;
    // The child leads a process group of its own, numbered as its pid: what it starts
    // joins the group, and ends with it.
    bool leadsGroup = false;
};

class ChildProcess {
  public:
    // Starts `command` (its first word searched in our PATH when it has no slash).
    ChildProcess(const std::vector<std::string>& command, const ChildOptions& options);
    ~ChildProcess(); // ends a child still running: SIGTERM, then SIGKILL
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();
    void signal(int number);
    // Waits for the end; nullopt when the child still runs at the limit.
    std::optional<ProcessExit> waitForExit(std::chrono::milliseconds limit);
    // Sends the signal and waits for the end; after the limit SIGKILL ends it.
    void stop(int number = 15, std::chrono::milliseconds limit = std::chrono::seconds(2));
    // Everything it wrote to stdout and stderr so far.
    std::string output() const;

  private:
    pid_t pid_ = -1;
    std::string log_;
    std::optional<ProcessExit> exit_;
};

} // namespace harness
