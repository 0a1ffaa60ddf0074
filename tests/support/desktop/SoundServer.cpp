// The servers as children: no daemons of their own, no idle exit, their files and
// sockets in the scratch folder. PipeWire's three programs share a private session bus
// (WirePlumber wants one) and a configuration that makes the null sink and leaves every
// device monitor off, in the forms of both WirePlumber 0.4 (Lua) and 0.5 (SPA-JSON).
#include "support/desktop/SoundServer.h"
#include "support/desktop/Process.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace harness {

namespace {

constexpr const char* kSinkName = "test";

constexpr const char* kPipeWireSink = R"(context.objects = [
    { factory = adapter
      args = {
          factory.name = support.null-audio-sink
          node.name = "test"
          media.class = "Audio/Sink"
          object.linger = true
          audio.position = [ FL FR ]
          monitor.channel-volumes = true
      }
    }
]
)";

constexpr const char* kWirePlumberNoDevices = R"(wireplumber.profiles = {
  main = {
    monitor.alsa = disabled
    monitor.alsa-midi = disabled
    monitor.bluez = disabled
    monitor.bluez-midi = disabled
    monitor.v4l2 = disabled
    monitor.libcamera = disabled
  }
}
)";

bool isSocket(const std::string& path) {
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Waits, bounded, until `ready` or a process has ended; false then.
template <typename Ready>
bool waitFor(const std::vector<std::unique_ptr<ChildProcess>>& processes, Ready ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready()) {
        for (const auto& process : processes)
            if (!process->running()) return false;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

const char* soundServerName(SoundServerKind kind) {
    return kind == SoundServerKind::PipeWire ? "pipewire" : "pulseaudio";
}

std::optional<SoundServerKind> soundServerNamed(const std::string& name) {
    for (SoundServerKind kind : {SoundServerKind::PulseAudio, SoundServerKind::PipeWire})
        if (name == soundServerName(kind)) return kind;
    return std::nullopt;
}

SoundServer::SoundServer(SoundServerKind kind) : kind_(kind) {
    if (!haveProgram("pactl") || !haveProgram("parec")) {
        error_ = "pactl and parec (pulseaudio-utils) are not installed";
        return;
    }
    options_.environment = {{"HOME", dir_.path()},
                            {"XDG_RUNTIME_DIR", dir_.path()},
                            {"XDG_CONFIG_HOME", dir_.file("config")},
                            {"XDG_STATE_HOME", dir_.file("state")},
                            {"PULSE_RUNTIME_PATH", dir_.file("pulse")}};
    if (kind == SoundServerKind::PipeWire)
        startPipeWire();
    else
        startPulseAudio();
    if (running() && !waitForSink()) error_ = soundServerName(kind) + std::string(" has no sink");
}

std::unique_ptr<ChildProcess> SoundServer::start(const std::vector<std::string>& command,
                                                 const std::string& log) {
    ChildOptions options = options_;
    options.log = dir_.file(log);
    service_ = {command, log};
    return std::make_unique<ChildProcess>(command, options);
}

// The service is the last process started: pulseaudio, or pipewire-pulse.
bool SoundServer::restartService() {
    if (!running()) return false;
    processes_.back()->stop();
    processes_.pop_back();
    const auto [command, log] = service_;
    processes_.push_back(start(command, log));
    if (!waitFor(processes_, [&] { return isSocket(socket_); }) || !waitForSink()) {
        error_ = std::string(soundServerName(kind_)) + " did not start again";
        return false;
    }
    return true;
}

std::string SoundServer::sinkState() const {
    const std::string listed =
        runCommand({"pactl", "--server=" + address(), "list", "short", "sinks"}).out;
    std::istringstream lines(listed);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string index, name, word, last;
        words >> index >> name;
        if (name != kSinkName) continue;
        while (words >> word)
            last = word;
        return last;
    }
    return {};
}

std::string SoundServer::streamDetails() const {
    return runCommand({"pactl", "--server=" + address(), "list", "sink-inputs"}).out;
}

void SoundServer::startPulseAudio() {
    if (!haveProgram("pulseaudio")) {
        error_ = "pulseaudio is not installed";
        return;
    }
    std::filesystem::create_directories(dir_.file("pulse"));
    socket_ = dir_.file("pulse/native");
    const std::string config = dir_.file("server.pa");
    writeFile(config, "load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket_ +
                          "\n"
                          "load-module module-null-sink sink_name=" +
                          kSinkName +
                          "\n"
                          "set-default-sink " +
                          kSinkName +
                          "\n"
                          // As a desktop's server: the sink sleeps after 5 s of silence,
                          // and tells its clients.
                          "load-module module-suspend-on-idle timeout=5\n");
    processes_.push_back(start(
        {"pulseaudio", "-n", "-F", config, "--daemonize=no", "--exit-idle-time=-1"}, "pulse.log"));
    if (!waitFor(processes_, [&] { return isSocket(socket_); }))
        error_ = "pulseaudio did not start: " + processes_.back()->output();
}

void SoundServer::startPipeWire() {
    for (const char* program : {"dbus-daemon", "pipewire", "wireplumber", "pipewire-pulse"}) {
        if (!haveProgram(program)) {
            error_ = std::string(program) + " is not installed";
            return;
        }
    }
    const std::string config = dir_.file("config");
    std::filesystem::create_directories(config + "/pipewire/pipewire.conf.d");
    std::filesystem::create_directories(config + "/wireplumber/main.lua.d");
    std::filesystem::create_directories(config + "/wireplumber/bluetooth.lua.d");
    std::filesystem::create_directories(config + "/wireplumber/wireplumber.conf.d");
    writeFile(config + "/pipewire/pipewire.conf.d/test-sink.conf", kPipeWireSink);
    // WirePlumber 0.4: after its own settings (50-*), before it enables them (90-*).
    writeFile(config + "/wireplumber/main.lua.d/51-no-devices.lua",
              "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\n"
              "libcamera_monitor.enabled = false\n");
    writeFile(config + "/wireplumber/bluetooth.lua.d/51-no-devices.lua",
              "bluez_monitor.enabled = false\n");
    writeFile(config + "/wireplumber/wireplumber.conf.d/no-devices.conf", kWirePlumberNoDevices);

    const std::string bus = dir_.file("bus");
    processes_.push_back(
        start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus},
              "dbus.log"));
    if (!waitFor(processes_, [&] { return isSocket(bus); })) {
        error_ = "dbus-daemon did not start: " + processes_.back()->output();
        return;
    }
    options_.environment["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + bus;
    options_.environment["PIPEWIRE_RUNTIME_DIR"] = dir_.path();
    processes_.push_back(start({"pipewire"}, "pipewire.log"));
    if (!waitFor(processes_, [&] { return isSocket(dir_.file("pipewire-0")); })) {
        error_ = "pipewire did not start: " + processes_.back()->output();
        return;
    }
    processes_.push_back(start({"wireplumber"}, "wireplumber.log"));
    processes_.push_back(start({"pipewire-pulse"}, "pipewire-pulse.log"));
    socket_ = dir_.file("pulse/native");
    if (!waitFor(processes_, [&] { return isSocket(socket_); }))
        error_ = "pipewire-pulse did not start: " + processes_.back()->output();
}

// The sink is made at the server's start, but PipeWire's PulseAudio service shows it
// only once the session manager has seen it.
// It is then made the configured default, as a desktop's sink is: a client that asks for
// the default device by its configured name (SDL 3) finds none otherwise.
bool SoundServer::waitForSink() {
    const bool shown = waitFor(processes_, [&] {
        const CommandResult listed =
            runCommand({"pactl", "--server=" + address(), "get-default-sink"});
        return listed.exitCode == 0 && listed.out.rfind(kSinkName, 0) == 0;
    });
    if (shown && kind_ == SoundServerKind::PipeWire)
        runCommand({"pactl", "--server=" + address(), "set-default-sink", kSinkName});
    return shown;
}

SoundServer::~SoundServer() {
    while (!processes_.empty())
        processes_.pop_back();
}

std::map<std::string, std::string> SoundServer::clientEnvironment() const {
    std::map<std::string, std::string> environment = {{"PULSE_SERVER", address()}};
    if (kind_ == SoundServerKind::PipeWire) {
        environment["PIPEWIRE_RUNTIME_DIR"] = dir_.path();
        environment["PIPEWIRE_REMOTE"] = "pipewire-0";
    }
    return environment;
}

// A property's value in a client's block of `pactl list clients`, else "".
static std::string property(const std::string& block, const std::string& name) {
    const std::string key = name + " = \"";
    const size_t at = block.find(key);
    if (at == std::string::npos) return {};
    const size_t begin = at + key.size();
    return block.substr(begin, block.find('"', begin) - begin);
}

std::string SoundServer::clientsOf(pid_t pid) const {
    const std::string listed =
        runCommand({"pactl", "--server=" + address(), "list", "clients"}).out + "Client #";
    std::string names;
    for (size_t at = listed.find("Client #"), next = 0; at != std::string::npos; at = next) {
        next = listed.find("Client #", at + 1);
        if (next == std::string::npos) break;
        const std::string block = listed.substr(at, next - at);
        if (property(block, "application.process.id") == std::to_string(pid) &&
            property(block, "application.name") != "pactl")
            names += property(block, "application.name") + "\n";
    }
    return names;
}

std::string SoundServer::streams() const {
    return runCommand({"pactl", "--server=" + address(), "list", "short", "sink-inputs"}).out;
}

size_t SoundServer::recorders() const {
    const std::string listed =
        runCommand({"pactl", "--server=" + address(), "list", "short", "source-outputs"}).out;
    return static_cast<size_t>(std::count(listed.begin(), listed.end(), '\n'));
}

// The recorder is waited for until its stream is on the server: a recorder that
// connects late on a busy machine would miss the start of what plays meanwhile.
std::unique_ptr<ChildProcess> SoundServer::record(const std::string& path) const {
    const size_t before = recorders();
    ChildOptions options;
    options.environment["PULSE_SERVER"] = address();
    auto recorder = std::make_unique<ChildProcess>(
        std::vector<std::string>{"parec", "--raw", "--format=s16le", "--rate=44100", "--channels=2",
                                 "--latency-msec=10", "-d", kMonitor, path},
        options);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorder->running() && recorders() <= before && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A null sink that no client asked for a latency (just started, or woken from its
    // sleep by the recorder) mixes seconds of silence ahead at once; what a client plays
    // then reaches the monitor only after that silence. A desktop's sink starts a new
    // stream at once: the recording starts once the sink mixes no further ahead than
    // the recorder asked for.
    while (recorder->running() && !sinkMixesAtItsLatency() &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return recorder;
}

// The sink's "Latency: N usec, configured M usec" in `pactl list sinks`: how far ahead
// it has mixed, within a few milliseconds of what its clients asked for.
bool SoundServer::sinkMixesAtItsLatency() const {
    const std::string listed = runCommand({"pactl", "--server=" + address(), "list", "sinks"}).out;
    const size_t named = listed.find("Name: " + std::string(kSinkName) + "\n");
    if (named == std::string::npos) return false;
    const size_t at = listed.find("Latency: ", named);
    if (at == std::string::npos) return false;
    std::istringstream words(listed.substr(at + 9, listed.find('\n', at) - at - 9));
    long long latencyUs = 0;
    long long configuredUs = 0;
    std::string unit;
    std::string configured;
    if (!(words >> latencyUs >> unit >> configured >> configuredUs)) return false;
    return latencyUs <= configuredUs + 20000;
}

} // namespace harness
