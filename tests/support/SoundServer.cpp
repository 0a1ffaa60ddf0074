// PulseAudio as a child: no daemon of its own, no idle exit, its files in the scratch
// folder, and a socket anyone may use.
#include "support/SoundServer.h"
#include "support/Process.h"

#include <chrono>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace harness {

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
    const std::string log = dir_.file("server.log");
    const std::string home = "HOME=" + dir_.path();
    const std::string runtime = "PULSE_RUNTIME_PATH=" + dir_.path();
    pid_ = fork();
    if (pid_ == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) dup2(out, STDOUT_FILENO), dup2(out, STDERR_FILENO);
        putenv(const_cast<char*>(home.c_str()));
        putenv(const_cast<char*>(runtime.c_str()));
        execlp("pulseaudio", "pulseaudio", "-n", "-F", config.c_str(), "--daemonize=no",
               "--exit-idle-time=-1", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid_ < 0) {
        error_ = "cannot start pulseaudio";
        return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    struct stat info {};
    while (stat(socket_.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) {
        const bool ended = waitForExit(pid_, std::chrono::milliseconds(20));
        if (ended) pid_ = -1; // reaped: nothing is left to stop
        if (ended || std::chrono::steady_clock::now() >= end) {
            error_ = "pulseaudio did not start: " + readFile(log);
            return;
        }
    }
}

SoundServer::~SoundServer() {
    stopChild(pid_);
}

std::string SoundServer::clients() const {
    const CommandResult listed =
        runCommand({"pactl", "--server=" + address(), "list", "short", "clients"});
    std::istringstream lines(listed.out);
    std::string line, names;
    while (std::getline(lines, line)) {
        const std::string name = line.substr(line.rfind('\t') + 1);
        if (name != "pactl") names += name + "\n";
    }
    return names;
}

} // namespace harness
