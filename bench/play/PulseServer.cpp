// pulseaudio -n with a script of its own: the native protocol on a socket of ours, open
// to anyone, and a null sink as the default.
#include "play/PulseServer.h"

#include "play/Pause.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace play {

// Each way out but the one with the socket there sets error_, which is all that ready() looks at.
PulseServer::PulseServer(const std::string& folder) {
    if (!harness::haveProgram("pulseaudio")) {
        error_ = "--pulse needs pulseaudio";
        return;
    }
    const std::string pulse = folder + "/pulse", socket = pulse + "/native";
    std::filesystem::create_directories(pulse);
    harness::writeFile(pulse + "/bench.pa",
                       "load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket +
                           "\n"
                           "load-module module-null-sink sink_name=bench\n"
                           "set-default-sink bench\n");
    // Kept in the foreground, so that the process started here is the server itself and running()
    // tells of it; the idle time of -1 keeps it up while no program is connected.
    server_ = std::make_unique<harness::ChildProcess>(
        std::vector<std::string>{"pulseaudio", "-n", "-F", pulse + "/bench.pa", "--daemonize=no",
                                 "--exit-idle-time=-1"},
        harness::ChildOptions{
            {{"HOME", pulse}, {"PULSE_RUNTIME_PATH", pulse}}, {}, pulse + "/log", {}});
    // A hundred looks 50 ms apart, about five seconds, cut short when the server ends.
    for (int i = 0; i < 100; ++i) {
        struct stat info {};
        if (stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
            // Set only once the socket is there; programs started from now on inherit it.
            setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
            return;
        }
        if (!server_->running()) break;
        nap(0.05);
    }
    error_ = "PulseAudio did not start (see --keep: pulse/log)";
}

PulseServer::~PulseServer() {
    // The body runs before server_ is destroyed, so the variable is gone before the server is.
    unsetenv("PULSE_SERVER");
}

} // namespace play
