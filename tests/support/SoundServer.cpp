// PulseAudio as a child: no daemon of its own, no idle exit, its files in the scratch
// folder, and a socket anyone may use.
#include "support/SoundServer.h"
#include "support/Process.h"

#include <chrono>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace harness {

// Runs a private PulseAudio whose only output is a null sink, and lets a test see who is connected
// to it. The constructor writes the configuration, starts the server and returns once its socket
// exists; on failure it leaves the reason in `error_`. `clients()` then asks the same server
// through pactl. `socket_` is built from `dir_`, so `dir_` has to be declared before it.
SoundServer::SoundServer() : socket_(dir_.file("native")) {
    if (!haveProgram("pulseaudio") || !haveProgram("pactl")) {
        error_ = "pulseaudio (and pactl) are not installed";
        return;
    }
    const std::string config = dir_.file("server.pa");
    writeFile(config, "load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket_ +
                          "\n"
                          "load-module module-null-sink sink_name=test\n"
                          "set-default-sink test\n");
    ChildOptions options;
    // Both paths lead into the scratch folder, which keeps the server away from the user's own
    // PulseAudio files.
    options.environment = {{"HOME", dir_.path()}, {"PULSE_RUNTIME_PATH", dir_.path()}};
    options.log = dir_.file("server.log");
    server_ = std::make_unique<ChildProcess>(std::vector<std::string>{"pulseaudio", "-n", "-F",
                                                                      config, "--daemonize=no",
                                                                      "--exit-idle-time=-1"},
                                             options);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    struct stat info = {};
    while (stat(socket_.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
        // A server that has already ended stops the wait at once instead of using up the 10
        // seconds.
        if (!server_->running() || std::chrono::steady_clock::now() >= end) {
            error_ = "pulseaudio did not start: " + server_->output();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

SoundServer::~SoundServer() = default; // the child is stopped with it

std::string SoundServer::clients() const {
    const CommandResult listed =
        runCommand({"pactl", "--server=" + address(), "list", "short", "clients"});
    std::istringstream lines(listed.out);
    std::string line, names;
    while (std::getline(lines, line)) {
        // The name is the last tab-separated column; without a tab, `npos + 1` wraps to 0 and the
        // whole line is taken.
        const std::string name = line.substr(line.rfind('\t') + 1);
        // The listing command is itself a client while it runs.
        if (name != "pactl") names += name + "\n";
    }
    return names;
}

} // namespace harness
