// Commands with their output on pipes and bounded waits (poll on the pipes, no sleeping).
#include "support/desktop/Process.h"

#include "support/desktop/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace harness {

namespace {

using Clock = std::chrono::steady_clock;

// Runs programs for the tests with their output on pipes, under one deadline per call. A caller
// may ask haveProgram first; runCommand then starts the child, reads both of its pipes until they
// close, and collects the exit. readLine takes one line from a descriptor the caller holds.
// timeLeft turns the fixed end into the remaining wait, so repeated polls together stay within the
// limit; it stops at zero because poll takes a negative timeout as waiting for ever.
std::chrono::milliseconds timeLeft(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

} // namespace

bool haveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        // An empty entry in PATH means the current directory: "/bin::/usr/bin" gives "/bin", ""
        // and "/usr/bin", and the middle one is tried as "./name".
        const std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

std::optional<std::string> readLine(int fd, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    std::string line;
    for (char c = 0; c != '\n';) {
        const auto left = timeLeft(end);
        pollfd ready{fd, POLLIN, 0};
        // One byte is read at a time, so what follows the newline stays in the pipe for the next
        // call.
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1 ||
            read(fd, &c, 1) != 1)
            return std::nullopt;
        if (c != '\n') line += c;
    }
    return line;
}

CommandResult runCommand(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    CommandResult result;
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) return result;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]), close(outPipe[1]);
        return result;
    }
    ChildOptions options;
    options.descriptors = {{STDOUT_FILENO, outPipe[1]}, {STDERR_FILENO, errPipe[1]}};
    ChildProcess child(argv, options);
    // The parent's write ends must go: while one is open here, the read ends never report end of
    // file and the loop below would run to the limit.
    close(outPipe[1]);
    close(errPipe[1]);
    if (!child.started()) {
        close(outPipe[0]), close(errPipe[0]);
        return result;
    }
    result.started = true;

    const auto end = Clock::now() + limit;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        const int ready = poll(fds, 2, static_cast<int>(timeLeft(end).count()));
        if (ready == 0) {
            result.timedOut = true;
            break;
        }
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(got));
            } else {
                // End of file or a failed read retires this pipe; poll skips an entry whose
                // descriptor is negative.
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (pollfd& entry : fds) {
        if (entry.fd >= 0) close(entry.fd);
    }
    // Closed pipes do not mean the child has ended, so it gets what is left of the limit and 100
    // ms more.
    const std::optional<ProcessExit> exit =
        result.timedOut ? std::nullopt
                        : child.waitForExit(timeLeft(end) + std::chrono::milliseconds(100));
    if (!exit) {
        result.timedOut = true;
        child.stop(SIGTERM, std::chrono::seconds(2));
        return result;
    }
    // A child that did not exit by itself is told apart as a shell does it: code 15 becomes 143.
    result.exitCode = exit->exited ? exit->code : 128 + exit->code;
    return result;
}

} // namespace harness
