// Running the X tools the tests drive the server with, always with a time limit.
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace harness {

struct CommandResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    std::string out; // standard output
    std::string err; // standard error
};

// Runs the program (searched in PATH) and waits for it, killing it at the time limit.
CommandResult runCommand(const std::vector<std::string>& argv,
                         std::chrono::milliseconds limit = std::chrono::seconds(10));

// True when the program is found in PATH.
bool haveProgram(const std::string& name);

// Waits until the child ends or the time is up; true when it ended (and was reaped).
bool waitForExit(pid_t pid, std::chrono::milliseconds limit, int* status = nullptr);

// Ends a child we started: SIGTERM, then SIGKILL when it does not go within the limit.
void stopChild(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(5));

} // namespace harness
