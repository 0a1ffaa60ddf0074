// Running the X tools the tests drive the server with, always with a time limit, and
// reading a child's answers from a pipe, bounded.
#pragma once

#include <chrono>
#include <optional>
#include <string>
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

// The next line that comes through the descriptor, without its newline; nullopt when
// none comes whole within the limit or the other end closes first.
std::optional<std::string> readLine(int fd, std::chrono::milliseconds limit);

} // namespace harness
