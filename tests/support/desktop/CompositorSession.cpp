// Starting a compositor in a D-Bus session of its own as an unprivileged user, running
// programs on it, the probe that gives mutter keys, and the pictures of its output.
#include "support/desktop/CompositorSession.h"

#include "support/desktop/DesktopUser.h"
#include "support/desktop/Process.h"
#include "support/desktop/ReachableCopies.h"
#include "support/desktop/ScreenWatch.h"
#include "support/desktop/XvfbServer.h"
#include "support/headless/TempDir.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace harness {

namespace {

using namespace std::chrono_literals;

constexpr const char* kProbe = PALUMEK_BINARY_DIR "/tests/compositors/compositor_probe";
constexpr const char* kFakeInput = PALUMEK_BINARY_DIR "/tests/compositors/kwin_fake_input";
constexpr auto kStartLimit = 30s;
// How long a picture of mutter's screen cast may take: its reader's start and the stream's
// first frame.
constexpr auto kFrameLimit = 20s;

// The compositor starts this once it takes clients: the environment they get, and a
// program that lasts as long as the session (KWin ends with it). KWin puts it in a
// process group of its own, so its number is kept, to end it with the session.
std::string writeEnvironment(const std::string& file) {
    return "echo $$ > " + file + ".sleeper && env > " + file + ".part && mv " + file + ".part " +
           file + " && exec sleep 1000000";
}

} // namespace

const char* fakeInputTool() {
    return access(kFakeInput, X_OK) == 0 ? kFakeInput : nullptr;
}

std::string missingPrograms(Compositor compositor) {
    std::vector<const char*> programs{"dbus-run-session", "Xwayland"};
    switch (compositor) {
    case Compositor::Mutter:
        programs.insert(programs.end(),
                        {"mutter", "pipewire", "wireplumber", "gst-launch-1.0", kProbe});
        break;
    case Compositor::Kwin:
        programs.insert(programs.end(), {"kwin_wayland", "Xvfb"});
        break;
    case Compositor::Sway:
        programs.insert(programs.end(), {"sway", "swaymsg", "grim"});
        break;
    case Compositor::Weston:
        programs.push_back("weston");
        break;
    }
    for (const char* program : programs)
        if (program[0] == '/' ? access(program, X_OK) != 0 : !haveProgram(program)) return program;
    return {};
}

CompositorSession::CompositorSession(const DesktopOptions& options) : options_(options) {
    if (geteuid() == 0) {
        user_ = desktopUser(error_);
        if (options.xwayland && error_.empty()) error_ = keepX11SocketFolder();
        if (!error_.empty()) return;
    }
    const uid_t uid = user_ ? user_->uid : geteuid();
    const gid_t gid = user_ ? user_->gid : getegid();
    char folder[] = "/tmp/palumek-desktop-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        error_ = "no temporary folder";
        return;
    }
    folder_ = folder;
    environment_ = {{"PATH", "/usr/local/bin:/usr/bin:/bin"},
                    {"HOME", folder_},
                    {"XDG_RUNTIME_DIR", folder_},
                    {"XDG_DATA_HOME", folder_ + "/.local/share"}};
    if (options.compositor == Compositor::Kwin) {
        host_ = std::make_unique<XvfbServer>(options.width, options.height);
        if (!host_->running()) {
            error_ = "no X server for KWin's window: " + host_->error();
            return;
        }
    }
    const std::string ready = writeEnvironment(folder_ + "/desktop-environment");
    std::vector<std::string> argv;
    switch (options.compositor) {
    case Compositor::Mutter:
        argv = mutterCommand(ready);
        break;
    case Compositor::Kwin:
        argv = kwinCommand(ready);
        break;
    case Compositor::Sway:
        argv = swayCommand();
        break;
    case Compositor::Weston:
        argv = westonCommand();
        break;
    }
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_, ignored))
        if (chown(entry.path().c_str(), uid, gid) != 0) error_ = "cannot give the folder away";
    if (chown(folder, uid, gid) != 0 || chmod(folder, 0700) != 0)
        error_ = "cannot give the folder to the desktop's user";
    if (!error_.empty()) return;

    // The compositor leads a group of its own, which its D-Bus daemon, its Xwayland and
    // the programs it starts join: the group ends with the session.
    ChildOptions compositor;
    compositor.log = folder_ + "/compositor.log";
    compositor.leadsGroup = true;
    compositor_ = spawn(argv, {}, compositor);
    if (!compositor_->started()) {
        compositor_.reset();
        error_ = "cannot start " + argv.front();
        return;
    }
    const std::string envFile = folder_ + "/desktop-environment";
    const std::string socket = folder_ + "/wayland-palumek";
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    const bool weston = options.compositor == Compositor::Weston;
    while (access((weston ? socket : envFile).c_str(), R_OK) != 0) {
        if (compositor_->waitForExit(0ms) || std::chrono::steady_clock::now() > deadline) {
            error_ = "the compositor did not start: " + log();
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    if (weston) {
        environment_["WAYLAND_DISPLAY"] = "wayland-palumek";
        return;
    }
    readClientEnvironment(envFile);
    if (options.compositor == Compositor::Sway && options.xwayland) askSwayForItsXwayland(envFile);
    if (variable("WAYLAND_DISPLAY").empty()) error_ = "the compositor names no WAYLAND_DISPLAY";
    if (options.xwayland && variable("DISPLAY").empty()) error_ = "the compositor runs no Xwayland";
}

void CompositorSession::readClientEnvironment(const std::string& file) {
    std::istringstream lines(readFile(file));
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        if (name == "WAYLAND_DISPLAY" || name == "DISPLAY" || name == "XAUTHORITY" ||
            name == "DBUS_SESSION_BUS_ADDRESS" || name == "SWAYSOCK")
            environment_[name] = line.substr(equals + 1);
    }
}

// On a loaded machine sway may start its first clients before its Xwayland has a
// display (sway 1.7 and 1.10 alike): their environment then lacks DISPLAY. A client's
// environment is asked for again, bounded, until it has it.
void CompositorSession::askSwayForItsXwayland(const std::string& file) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (variable("DISPLAY").empty() && std::chrono::steady_clock::now() < deadline) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        run({"swaymsg", "exec", "env > " + file + ".part && mv " + file + ".part " + file});
        const auto written = std::chrono::steady_clock::now() + 2s;
        while (access(file.c_str(), R_OK) != 0 && std::chrono::steady_clock::now() < written)
            std::this_thread::sleep_for(20ms);
        readClientEnvironment(file);
        if (variable("DISPLAY").empty()) std::this_thread::sleep_for(100ms);
    }
}

std::vector<std::string> CompositorSession::mutterCommand(const std::string& ready) {
    // mutter casts its output to PipeWire, whose session manager links the stream to the
    // test's reader: both run in the desktop's session before mutter.
    const std::string pipewire =
        "pipewire & while [ ! -S \"$XDG_RUNTIME_DIR/pipewire-0\" ]; do sleep 0.05; done; "
        "wireplumber & exec \"$@\"";
    std::vector<std::string> argv{"dbus-run-session",
                                  "--",
                                  "sh",
                                  "-c",
                                  pipewire,
                                  "sh",
                                  "mutter",
                                  "--headless",
                                  "--wayland",
                                  "--virtual-monitor",
                                  std::to_string(options_.width) + "x" +
                                      std::to_string(options_.height)};
    if (!options_.xwayland) argv.push_back("--no-x11");
    argv.insert(argv.end(), {"--", "sh", "-c", ready});
    // mutter scales its monitors by the desktop's scaling factor, read from the user's
    // settings: a file of settings of the session's own.
    if (options_.scale > 1) {
        const std::string settings = folder_ + "/.config/glib-2.0/settings";
        std::filesystem::create_directories(settings);
        std::ofstream(settings + "/keyfile")
            << "[org/gnome/desktop/interface]\nscaling-factor=uint32 " << options_.scale << "\n";
        environment_["GSETTINGS_BACKEND"] = "keyfile";
    }
    return argv;
}

std::vector<std::string> CompositorSession::kwinCommand(const std::string& ready) {
    // A copy of the program, without the file capability the container may refuse to
    // grant.
    const std::string kwin = folder_ + "/kwin_wayland";
    std::filesystem::copy_file("/usr/bin/kwin_wayland", kwin);
    // KWin in a window of an X server of the test's own: with no GPU its virtual output
    // (KWin 6) draws in software, without the screenshot and screen cast interfaces,
    // while the window shows all of it on that server. The keys and the pointer go
    // through its fake input, open to every program here.
    environment_["KWIN_WAYLAND_NO_PERMISSION_CHECKS"] = "1";
    std::vector<std::string> argv{"dbus-run-session",
                                  "--",
                                  kwin,
                                  "--x11-display",
                                  host_->display(),
                                  "--width",
                                  std::to_string(options_.width),
                                  "--height",
                                  std::to_string(options_.height)};
    if (options_.xwayland) argv.push_back("--xwayland");
    argv.insert(argv.end(), {"--exit-with-session", "sh -c '" + ready + "'"});
    return argv;
}

std::vector<std::string> CompositorSession::swayCommand() {
    const std::string envFile = folder_ + "/desktop-environment";
    std::ofstream config(folder_ + "/sway-config");
    for (int i = 0; i < options_.outputs; ++i)
        config << "output HEADLESS-" << i + 1 << " mode " << options_.width << "x"
               << options_.height << " position " << options_.width / options_.scale * i
               << " 0 scale " << options_.scale << "\n";
    // sway reads $ as its own variables, and outlives what it starts: its first client
    // writes the environment and ends.
    config << "xwayland " << (options_.xwayland ? "enable" : "disable") << "\n"
           << "default_border none\n"
           << "exec env > " << envFile << ".part && mv " << envFile << ".part " << envFile << "\n";
    environment_.insert({{"WLR_BACKENDS", "headless"},
                         {"WLR_RENDERER", "pixman"},
                         {"WLR_LIBINPUT_NO_DEVICES", "1"},
                         {"WLR_HEADLESS_OUTPUTS", std::to_string(options_.outputs)}});
    return {"dbus-run-session", "--", "sway", "-c", folder_ + "/sway-config"};
}

std::vector<std::string> CompositorSession::westonCommand() {
    return {"weston",
            "--backend=headless-backend.so",
            "--width=" + std::to_string(options_.width),
            "--height=" + std::to_string(options_.height),
            "--socket=wayland-palumek",
            "--idle-time=0"};
}

CompositorSession::~CompositorSession() {
    if (toProbe_ >= 0) close(toProbe_);
    if (fromProbe_ >= 0) close(fromProbe_);
    if (probe_) probe_->stop(SIGTERM, 2s);
    if (compositor_) {
        const pid_t group = compositor_->pid();
        kill(-group, SIGTERM);
        compositor_->stop(SIGTERM, 5s);
        // What is left of the group (an Xwayland slow to go) is not waited for.
        kill(-group, SIGKILL);
        const int sleeper = std::atoi(readFile(folder_ + "/desktop-environment.sleeper").c_str());
        if (sleeper > 0) kill(sleeper, SIGKILL);
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

std::vector<pid_t> CompositorSession::processes(const std::string& name) const {
    std::vector<pid_t> found;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const pid_t pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0 || !compositor_ || getpgid(pid) != compositor_->pid()) continue;
        std::string comm = readFile(entry.path().string() + "/comm");
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (comm == name) found.push_back(pid);
    }
    return found;
}

std::string CompositorSession::log() const {
    return readFile(folder_ + "/compositor.log");
}

std::string CompositorSession::variable(const std::string& name) const {
    auto found = environment_.find(name);
    return found == environment_.end() ? "" : found->second;
}

std::unique_ptr<ChildProcess> CompositorSession::spawn(std::vector<std::string> argv,
                                                       const Environment& changes,
                                                       ChildOptions options) {
    // The desktop's variables alone, with a sanitizer build's options (and its
    // suppressions), changed by `changes`: one taken out is not set.
    Environment& environment = options.environment;
    environment.insert(environment_.begin(), environment_.end());
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) environment[name] = value;
    for (const auto& [name, value] : changes)
        environment[name] = value;
    // The test's user may not reach the build: the programs named by their paths, and
    // the leak suppressions, run from copies of its own.
    if (user_) useReachableCopies(argv, environment, folder_);
    options.cleanEnvironment = true;
    options.folder = folder_;
    options.user = user_;
    options.endsWithUs = true;
    return std::make_unique<ChildProcess>(argv, options);
}

DesktopCommandResult CompositorSession::run(const std::vector<std::string>& argv,
                                            const Environment& changes,
                                            std::chrono::milliseconds limit) {
    DesktopCommandResult result;
    ChildOptions options;
    options.log = folder_ + "/run-output";
    const std::unique_ptr<ChildProcess> program = spawn(argv, changes, options);
    if (!program->started()) return result;
    const std::optional<ProcessExit> end = program->waitForExit(limit);
    result.finished = end.has_value();
    if (!end) {
        program->stop(SIGTERM, 2s);
    } else if (end->exited) {
        result.exitCode = end->code;
    }
    result.out = program->output();
    return result;
}

std::unique_ptr<ChildProcess> CompositorSession::start(const std::vector<std::string>& argv,
                                                       const Environment& changes,
                                                       const std::string& log) {
    ChildOptions options;
    options.log = log;
    return spawn(argv, changes, options);
}

// The probe's questions come on its standard input and its answers on its standard
// output; what it has to complain of goes to the test's own standard error.
void CompositorSession::startProbe() {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    ChildOptions options;
    options.descriptors = {
        {STDIN_FILENO, in[0]}, {STDOUT_FILENO, out[1]}, {STDERR_FILENO, STDERR_FILENO}};
    // KWin's probe is its fake input; mutter's, the one on its D-Bus.
    probe_ = spawn({options_.compositor == Compositor::Kwin ? kFakeInput : kProbe}, {}, options);
    close(in[0]);
    close(out[1]);
    toProbe_ = in[1];
    fromProbe_ = out[0];
}

std::string CompositorSession::ask(const std::string& command, std::chrono::milliseconds limit) {
    if (!probe_) startProbe();
    const std::string line = command + "\n";
    if (toProbe_ < 0 || write(toProbe_, line.data(), line.size()) != ssize_t(line.size()))
        return "error the probe does not run";
    const std::optional<std::string> answer = readLine(fromProbe_, limit);
    return answer ? *answer : "error the probe gave no answer to " + command;
}

bool CompositorSession::openRemoteDesktop() {
    if (!keysOpen_) keysOpen_ = ask("keys") == "ok";
    return keysOpen_;
}

bool CompositorSession::tapKey(int code) {
    return openRemoteDesktop() && ask("key " + std::to_string(code) + " 1") == "ok" &&
           ask("key " + std::to_string(code) + " 0") == "ok";
}

namespace {

// Rows of 32-bit pixels, blue in the lowest byte, the highest byte not looked at.
Picture fromXrgb(const std::string& data, int width, int height) {
    Picture shot{width, height, {}};
    const size_t count = static_cast<size_t>(width) * height;
    if (width <= 0 || height <= 0 || data.size() < count * 4) return Picture{};
    shot.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t xrgb = 0;
        std::memcpy(&xrgb, data.data() + 4 * i, 4);
        shot.pixels[i] = xrgb & 0xFFFFFF;
    }
    return shot;
}

} // namespace

bool CompositorSession::movePointer(double dx, double dy) {
    return openRemoteDesktop() &&
           ask("move " + std::to_string(dx) + " " + std::to_string(dy)) == "ok";
}

Picture CompositorSession::mutterPicture() {
    if (castNode_.empty()) {
        // The probe waits for mutter's name on the bus and for its stream, bounded by
        // itself: its answer comes within this limit.
        const std::string answer =
            ask("cast " + std::to_string(options_.width) + " " + std::to_string(options_.height),
                kFrameLimit);
        std::istringstream words(answer);
        std::string ok;
        words >> ok >> castNode_;
        if (ok != "ok") castNode_.clear();
        if (castNode_.empty()) {
            pictureProblem_ = "mutter's screen cast: " + answer;
            return Picture{};
        }
    }
    // One frame of the cast: mutter draws a whole one for each reader that connects. It
    // names the stream before the stream gives frames, and on a loaded machine a reader
    // may find no frame yet or not reach the stream: readers follow one another, bounded,
    // until one brings a whole frame.
    const std::string file = folder_ + "/shot";
    const auto deadline = std::chrono::steady_clock::now() + kFrameLimit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const DesktopCommandResult taken = run(
            {"gst-launch-1.0", "-q", "pipewiresrc", "path=" + castNode_, "num-buffers=1", "!",
             "videoconvert", "!", "video/x-raw,format=BGRx", "!", "filesink", "location=" + file},
            {}, std::max(left, std::chrono::milliseconds(1s)));
        if (taken.finished && taken.exitCode == 0) {
            Picture shot = fromXrgb(readFile(file), options_.width, options_.height);
            if (!shot.empty()) return shot;
            pictureProblem_ = "mutter's screen cast gave a frame smaller than its output";
        } else {
            pictureProblem_ = "no frame of mutter's screen cast: " + taken.out;
        }
        if (std::chrono::steady_clock::now() >= deadline) return Picture{};
        std::this_thread::sleep_for(100ms);
    }
}

Picture CompositorSession::kwinPicture() {
    if (!hostWatch_) hostWatch_ = std::make_unique<ScreenWatch>();
    if (!hostWatch_->connected()) {
        pictureProblem_ = "cannot read KWin's X server " + host_->display();
        return Picture{};
    }
    Picture shot{options_.width, options_.height, {}};
    shot.pixels = hostWatch_->capture(hostWatch_->root(), {0, 0, options_.width, options_.height});
    if (shot.pixels.size() != static_cast<size_t>(shot.width) * shot.height) {
        pictureProblem_ = "KWin's X server gave no picture";
        return Picture{};
    }
    return shot;
}

Picture CompositorSession::picture() {
    switch (options_.compositor) {
    case Compositor::Mutter:
        return mutterPicture();
    case Compositor::Kwin:
        return kwinPicture();
    case Compositor::Sway:
        return swayPicture();
    case Compositor::Weston:
        break;
    }
    pictureProblem_ = "weston's headless output gives no picture";
    return Picture{};
}

Picture CompositorSession::swayPicture() {
    Picture shot;
    const DesktopCommandResult taken = run({"grim", "-t", "ppm", "-"});
    const std::string& data = taken.out;
    if (!taken.finished || taken.exitCode != 0 || data.rfind("P6", 0) != 0) {
        pictureProblem_ = "grim: " + data.substr(0, 500);
        return shot;
    }
    // "P6", width, height, the largest value (255), one blank, then RGB bytes.
    std::istringstream header(data);
    std::string magic;
    int maxValue = 0;
    header >> magic >> shot.width >> shot.height >> maxValue;
    const auto begin = static_cast<size_t>(header.tellg()) + 1;
    const size_t count = static_cast<size_t>(shot.width) * shot.height;
    if (maxValue != 255 || data.size() < begin + count * 3) {
        pictureProblem_ = "grim's picture came incomplete";
        return Picture{};
    }
    shot.pixels.resize(count);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data() + begin);
    for (size_t i = 0; i < count; ++i)
        shot.pixels[i] =
            uint32_t{bytes[3 * i]} << 16 | uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    return shot;
}

Picture CompositorSession::waitForPicture(const std::function<bool(const Picture&)>& done,
                                          std::chrono::milliseconds limit,
                                          const std::function<void()>& meanwhile) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Picture shot;
    while (std::chrono::steady_clock::now() < deadline) {
        shot = picture();
        if (!shot.empty() && done(shot)) return shot;
        if (meanwhile)
            meanwhile();
        else
            std::this_thread::sleep_for(50ms);
    }
    return shot;
}

std::string CompositorSession::tree() {
    const DesktopCommandResult listed = run({"swaymsg", "-t", "get_tree"});
    return listed.finished && listed.exitCode == 0 ? listed.out : "";
}

std::string withoutLeakChecks() {
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string(options != nullptr ? options : "") + ":detect_leaks=0";
}

} // namespace harness
