// Starts Xvfb with -displayfd, so the server itself picks a free display and says when
// it is ready; no lock files are guessed at and nothing is polled.
#include "support/desktop/XvfbServer.h"

#include "support/desktop/Process.h"

#include <cstdlib>
#include <fcntl.h>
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
    const std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    std::vector<std::string> argv = {"Xvfb",     "-displayfd", std::to_string(ready[1]),
                                     "-screen",  "0",          screen,
                                     "-noreset", "-nolisten",  "tcp"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // Only the write end of the pipe is handed down; the server goes with the test
    // program, even when that crashes.
    ChildOptions options;
    options.descriptors = {{ready[1], ready[1]}};
    options.endsWithUs = true;
    auto server = std::make_unique<ChildProcess>(argv, options);
    close(ready[1]);
    if (!server->started()) {
        close(ready[0]);
        error_ = "cannot fork";
        return;
    }
    // The server writes its display number and a newline once it listens.
    const std::optional<std::string> number = readLine(ready[0], std::chrono::seconds(15));
    close(ready[0]);
    if (!number) {
        error_ = "Xvfb did not start";
        return;
    }
    server_ = std::move(server);
    display_ = ":" + *number;
    setenv("DISPLAY", display_.c_str(), 1);
}

XvfbServer::~XvfbServer() = default;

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
