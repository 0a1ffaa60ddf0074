// Starts Xvfb with -displayfd, so the server itself picks a free display and says when
// it is ready; no lock files are guessed at and nothing is polled.
#include "support/desktop/XvfbServer.h"

#include "support/desktop/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace harness {

XvfbServer::XvfbServer(int width, int height, int depth, const std::vector<std::string>& extra) {
    if (!haveProgram("Xvfb")) {
        error_ = "Xvfb is not installed";
        return;
    }
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        error_ = "no pipe";
        return;
    }
    const std::string fd = std::to_string(ready[1]);
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    std::vector<std::string> argv = {"Xvfb", "-displayfd", fd,          "-screen", "0",
                                     screen, "-noreset",   "-nolisten", "tcp"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::vector<char*> args;
    for (std::string& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The server goes with the test program, even when that crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        // Only the write end of the pipe is handed down.
        fcntl(ready[1], F_SETFD, 0);
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execvp("Xvfb", args.data());
        _exit(127);
    }
    close(ready[1]);
    if (pid < 0) {
        close(ready[0]);
        error_ = "cannot fork";
        return;
    }

    // The server writes its display number and a newline once it listens.
    std::string number;
    pollfd entry{ready[0], POLLIN, 0};
    while (number.find('\n') == std::string::npos) {
        const int got = poll(&entry, 1, 15000);
        if (got < 0 && errno == EINTR) continue;
        char buffer[32];
        const ssize_t n = got > 0 ? read(ready[0], buffer, sizeof buffer) : 0;
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
        error_ = "Xvfb did not start";
        stopChild(pid);
        return;
    }
    pid_ = pid;
    display_ = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", display_.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    stopChild(pid_);
}

std::string addMode800x600() {
    const std::vector<std::vector<std::string>> commands = {
        {"xrandr", "--newmode", "800x600", "38.25", "800", "832", "912", "1024", "600", "603",
         "607", "624", "-hsync", "+vsync"},
        {"xrandr", "--addmode", "screen", "800x600"},
    };
    for (const auto& command : commands) {
        const CommandResult result = runCommand(command);
        if (result.exitCode != 0) return command[1] + ": " + result.err;
    }
    return {};
}

} // namespace harness
