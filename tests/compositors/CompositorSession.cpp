// Starting a compositor in a D-Bus session of its own as an unprivileged user, running
// programs on it, and the probe that gives it keys and takes its pictures.
#include "compositors/CompositorSession.h"

#include "support/desktop/Process.h"
#include "support/desktop/ReachableCopies.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace compositors {

namespace {

using namespace std::chrono_literals;

// Runs a headless compositor for tests, as an unprivileged user when the tests run as root. The
// constructor makes a private folder, has the compositor's files and command line written, starts
// it and polls until it is ready, leaving a text in error_ if a step fails. Programs run later are
// forked through the same spawn, with the variables the compositor gave. Keys, pointer moves and
// some pictures go through a probe process, started at the first question and asked one line at a
// time over two pipes. The destructor ends the probe, then the compositor's group, and removes the
// folder last.
constexpr const char* kTestUser = "palumek-test";
constexpr const char* kProbe = PALUMEK_BINARY_DIR "/tests/compositors/compositor_probe";
constexpr const char* kFakeInput = PALUMEK_BINARY_DIR "/tests/compositors/kwin_fake_input";
constexpr auto kStartLimit = 30s;

// A file that cannot be opened reads as an empty string, which callers rely on: a missing number
// file becomes 0 through atoi, and a vanished process has no name.
std::string readWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The lookup decides, not useradd's outcome: look, create, look again. On failure uid and gid are
// left as they were.
bool testUser(uid_t& uid, gid_t& gid) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (const passwd* entry = getpwnam(kTestUser)) {
            uid = entry->pw_uid;
            gid = entry->pw_gid;
            return true;
        }
        harness::runCommand({"useradd", "--system", "--no-create-home", "--home-dir",
                             "/nonexistent", "--shell", "/usr/sbin/nologin", kTestUser});
    }
    return false;
}

// The compositor starts this once it takes clients: the environment they get, and a
// program that lasts as long as the session (KWin ends with it). KWin puts it in a
// process group of its own, so its number is kept, to end it with the session.
std::string writeEnvironment(const std::string& file) {
    // The environment is written beside its final name and then renamed, so the polling
    // constructor cannot read half a file. exec keeps the process number that $$ gave. The text
    // must hold no single quote, since KWin's command line wraps it in a pair of them.
    return "echo $$ > " + file + ".sleeper && env > " + file + ".part && mv " + file + ".part " +
           file + " && exec sleep 1000000";
}

} // namespace

const char* fakeInputTool() {
    return access(kFakeInput, X_OK) == 0 ? kFakeInput : nullptr;
}

// Gives the first program not found, or an empty string when all are there. The probe is asked for
// last, whichever compositor it is.
std::string missingPrograms(Compositor compositor) {
    std::vector<const char*> programs{"dbus-run-session", "Xwayland"};
    switch (compositor) {
    case Compositor::Mutter:
        programs.insert(programs.end(), {"mutter", "pipewire", "wireplumber", "gst-launch-1.0"});
        break;
    case Compositor::Kwin:
        programs.push_back("kwin_wayland");
        break;
    case Compositor::Sway:
        programs.insert(programs.end(), {"sway", "grim"});
        break;
    case Compositor::Weston:
        programs.push_back("weston");
        break;
    }
    for (const char* program : programs)
        if (!harness::haveProgram(program)) return program;
    if (access(kProbe, X_OK) != 0) return kProbe;
    return {};
}

CompositorSession::CompositorSession(const Options& options) : options_(options) {
    // Only root can switch to another user; otherwise the desktop runs as the caller, and the
    // changes of owner below name the caller itself.
    dropPrivileges_ = geteuid() == 0;
    uid_ = geteuid();
    gid_ = getegid();
    if (dropPrivileges_ && !testUser(uid_, gid_)) {
        error_ = std::string("cannot make the user ") + kTestUser;
        return;
    }
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char folder[] = "/tmp/palumek-desktop-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        error_ = "no temporary folder";
        return;
    }
    folder_ = folder;
    // HOME and the runtime folder both lie in the session's folder, so settings and sockets land
    // there and not in the caller's own.
    environment_ = {{"PATH", "/usr/local/bin:/usr/bin:/bin"},
                    {"HOME", folder_},
                    {"XDG_RUNTIME_DIR", folder_},
                    {"XDG_DATA_HOME", folder_ + "/.local/share"}};
    // Has to come after folder_ and environment_ are set, because it writes files into the one and
    // adds to the other, and before the walk below, which gives those files to the desktop's user.
    const std::vector<std::string> argv = command(options);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_, ignored))
        if (chown(entry.path().c_str(), uid_, gid_) != 0) error_ = "cannot give the folder away";
    // The folder is also XDG_RUNTIME_DIR, which must belong to its user and be closed to others.
    if (chown(folder, uid_, gid_) != 0 || chmod(folder, 0700) != 0)
        error_ = "cannot give the folder to the desktop's user";
    if (!error_.empty()) return;

    const int logFd =
        open((folder_ + "/compositor.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Leading a group makes pid_ the group's number too, which processes() and the destructor
    // count on.
    pid_ = spawn(argv, {}, -1, logFd, true);
    if (logFd >= 0) close(logFd);
    if (pid_ <= 0) {
        error_ = "cannot start " + argv.front();
        return;
    }
    // Two signs of readiness: Weston is given no start script, so its socket is awaited; the
    // others write the environment file once they run theirs.
    const std::string envFile = folder_ + "/desktop-environment";
    const std::string socket = folder_ + "/wayland-palumek";
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    const bool weston = options.compositor == Compositor::Weston;
    // Looks every 20 ms, at most about 1500 times in the 30 s. A compositor that exits early ends
    // the wait at once, with its log in the error.
    while (access((weston ? socket : envFile).c_str(), R_OK) != 0) {
        if (harness::waitForExit(pid_, 0ms) || std::chrono::steady_clock::now() > deadline) {
            error_ = "the compositor did not start: " + log();
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    // The socket's name was fixed on Weston's command line, so there is no environment to read.
    if (weston) {
        environment_["WAYLAND_DISPLAY"] = "wayland-palumek";
        return;
    }
    std::istringstream lines(readWhole(envFile));
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first equals sign, because a value can hold more: a bus address such as
        // unix:path=/tmp/bus stays whole. Lines without one, such as the rest of a value with line
        // breaks, are passed over.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        // Just what is needed to reach the desktop is taken over; PATH, HOME and the rest keep the
        // values set above.
        if (name == "WAYLAND_DISPLAY" || name == "DISPLAY" || name == "XAUTHORITY" ||
            name == "DBUS_SESSION_BUS_ADDRESS" || name == "SWAYSOCK")
            environment_[name] = line.substr(equals + 1);
    }
    if (variable("WAYLAND_DISPLAY").empty()) error_ = "the compositor names no WAYLAND_DISPLAY";
    if (options.xwayland && variable("DISPLAY").empty()) error_ = "the compositor runs no Xwayland";
}

// Does more than build a list: it writes the compositor's settings into folder_ and may add to
// environment_, so its result is of use only together with both.
std::vector<std::string> CompositorSession::command(const Options& options) {
    const std::string ready = writeEnvironment(folder_ + "/desktop-environment");
    switch (options.compositor) {
    case Compositor::Mutter: {
        // mutter casts its output to PipeWire, whose session manager links the stream
        // to the test's reader: both run in the desktop's session before mutter.
        const std::string pipewire =
            "pipewire & while [ ! -S \"$XDG_RUNTIME_DIR/pipewire-0\" ]; do sleep 0.05; done; "
            "wireplumber & exec \"$@\"";
        // The second sh becomes the script's $0 and the words after it become "$@", so the exec
        // runs mutter with its arguments unsplit.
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
                                      std::to_string(options.width) + "x" +
                                          std::to_string(options.height)};
        // Must stand before the "--": what follows that is the command mutter starts, not its own
        // options.
        if (!options.xwayland) argv.push_back("--no-x11");
        argv.insert(argv.end(), {"--", "sh", "-c", ready});
        // mutter scales its monitors by the desktop's scaling factor, read from the
        // user's settings: a file of settings of the session's own.
        if (options.scale > 1) {
            // GLib's keyfile backend looks under HOME/.config when XDG_CONFIG_HOME is not set, and
            // HOME is this folder.
            const std::string settings = folder_ + "/.config/glib-2.0/settings";
            std::filesystem::create_directories(settings);
            std::ofstream(settings + "/keyfile")
                << "[org/gnome/desktop/interface]\nscaling-factor=uint32 " << options.scale << "\n";
            environment_["GSETTINGS_BACKEND"] = "keyfile";
        }
        return argv;
    }
    case Compositor::Kwin: {
        // A copy of the program, without the file capability the container may refuse
        // to grant; KWin knows itself by its file name. The probe may take screenshots
        // and the fake input tool may type and move the pointer: KWin grants that to the
        // programs whose desktop entry says so.
        const std::string kwin = folder_ + "/kwin_wayland";
        std::filesystem::copy_file("/usr/bin/kwin_wayland", kwin);
        // KWin knows a program by the file it runs: the copy the test's user runs.
        const auto asRun = [&](const char* path) {
            // Without a change of user the path is resolved through its links, to match the file
            // that really runs.
            return dropPrivileges_ ? harness::reachableCopy(path, folder_)
                                   : std::filesystem::canonical(path).string();
        };
        // KWin finds desktop entries here because XDG_DATA_HOME points to this .local/share.
        const std::string entries = folder_ + "/.local/share/applications";
        std::filesystem::create_directories(entries);
        std::ofstream(entries + "/palumek-probe.desktop")
            << "[Desktop Entry]\nType=Application\nName=probe\nNoDisplay=true\nExec="
            << asRun(kProbe) << "\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n";
        if (access(kFakeInput, X_OK) == 0)
            std::ofstream(entries + "/palumek-fake-input.desktop")
                << "[Desktop Entry]\nType=Application\nName=fake input\nNoDisplay=true\nExec="
                << asRun(kFakeInput) << "\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n";
        std::vector<std::string> argv{"dbus-run-session",
                                      "--",
                                      kwin,
                                      "--virtual",
                                      "--width",
                                      std::to_string(options.width),
                                      "--height",
                                      std::to_string(options.height)};
        if (options.xwayland) argv.push_back("--xwayland");
        // KWin takes the session command as one string and splits it itself; the single quotes
        // keep the script one argument of sh.
        argv.insert(argv.end(), {"--exit-with-session", "sh -c '" + ready + "'"});
        return argv;
    }
    case Compositor::Sway: {
        // Leaving this block closes the stream, so the file is complete before sway is started.
        std::ofstream config(folder_ + "/sway-config");
        config << "output HEADLESS-1 mode " << options.width << "x" << options.height << " scale "
               << options.scale << "\n"
               << "xwayland " << (options.xwayland ? "enable" : "disable")
               << "\n"
               // sway reads $ as its own variables, and outlives what it starts.
               << "default_border none\nexec env > " << folder_
               << "/desktop-environment.part && mv " << folder_ << "/desktop-environment.part "
               << folder_ << "/desktop-environment\n";
        // Lets sway run with no screen, graphics card or input device: one headless output, drawn
        // in software.
        environment_.insert({{"WLR_BACKENDS", "headless"},
                             {"WLR_RENDERER", "pixman"},
                             {"WLR_LIBINPUT_NO_DEVICES", "1"},
                             {"WLR_HEADLESS_OUTPUTS", "1"}});
        return {"dbus-run-session", "--", "sway", "-c", folder_ + "/sway-config"};
    }
    case Compositor::Weston:
        // The socket name must match the one the constructor waits for. An idle time of 0 keeps
        // the screen from blanking.
        return {"weston",
                "--backend=headless-backend.so",
                "--width=" + std::to_string(options.width),
                "--height=" + std::to_string(options.height),
                "--socket=wayland-palumek",
                "--idle-time=0"};
    }
    return {};
}

CompositorSession::~CompositorSession() {
    // Closing its input first lets the probe's read loop end by itself; stopChild then waits for
    // it, or ends it.
    if (toProbe_ >= 0) close(toProbe_);
    if (fromProbe_ >= 0) close(fromProbe_);
    if (probe_ > 0) harness::stopChild(probe_, 2s);
    if (pid_ > 0) {
        // A negative number signals the whole group. The check above matters: with pid_ at 0 the
        // signal would go to the test's own group.
        kill(-pid_, SIGTERM);
        harness::stopChild(pid_);
        // What is left of the group (an Xwayland slow to go) is not waited for.
        kill(-pid_, SIGKILL);
        // Read while the folder still exists. Sway and Weston sessions write no such file, which
        // gives 0, and 0 is not signalled.
        const int sleeper = std::atoi(readWhole(folder_ + "/desktop-environment.sleeper").c_str());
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
        // Entries of /proc that are not numbers give 0 and are skipped. A process that goes during
        // the walk has no group or an empty name, so it does not match.
        const pid_t pid = std::atoi(entry.path().filename().c_str());
        if (pid <= 0 || getpgid(pid) != pid_) continue;
        // The kernel keeps 15 characters of a name here, so dbus-run-session, with 16, has to be
        // sought as dbus-run-sessio.
        std::string comm = readWhole(entry.path().string() + "/comm");
        if (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (comm == name) found.push_back(pid);
    }
    return found;
}

std::string CompositorSession::log() const {
    return readWhole(folder_ + "/compositor.log");
}

std::string CompositorSession::variable(const std::string& name) const {
    auto found = environment_.find(name);
    return found == environment_.end() ? "" : found->second;
}

// Returns the child's number, or -1 when fork fails. The argument and environment lists are built
// before the fork, so the child allocates no memory for them, which could hang if another thread
// held the allocator's lock.
pid_t CompositorSession::spawn(const std::vector<std::string>& argv, const Environment& changes,
                               int inFd, int outFd, bool leadsGroup) {
    // The test's user may not reach the build: the programs named by their paths, and
    // the leak suppressions, run from copies of its own.
    harness::ExecLines lines(argv, environment_, changes,
                             dropPrivileges_ ? std::optional(folder_) : std::nullopt);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Groups go first and the user last: once the user is no longer root, the groups can no longer
    // be changed. Setting all three ids leaves no way back to root.
    if (dropPrivileges_ && (setgroups(0, nullptr) != 0 || setresgid(gid_, gid_, gid_) != 0 ||
                            setresuid(uid_, uid_, uid_) != 0))
        _exit(126);
    // Stands after the change of user, because Linux clears this setting when the ids change. The
    // next check covers a parent that died before it was set.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    // The compositor leads a group of its own, which its D-Bus daemon, its Xwayland and
    // the programs it starts join: the group ends with the session.
    if (leadsGroup) setpgid(0, 0);
    const int in = inFd >= 0 ? inFd : open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, STDIN_FILENO);
    if (outFd >= 0) {
        dup2(outFd, STDOUT_FILENO);
        // A child with an input pipe keeps the test's standard error, so the probe's messages do
        // not mix with its answers. For the others both outputs go to one file.
        if (inFd < 0) dup2(outFd, STDERR_FILENO);
    }
    if (chdir(folder_.c_str()) != 0) _exit(126);
    // The program is sought along the PATH of the test's process, not the one in the environment
    // handed over. 127 is what shells give for a command that cannot be run.
    execvpe(lines.args()[0], lines.args(), lines.envp());
    _exit(127);
}

// Output goes to a file, so a program that writes much cannot block on a full pipe. After the
// limit the program is stopped and what it had written is still returned. An exit code is set just
// for a normal exit, not for a death by signal.
Ran CompositorSession::run(const std::vector<std::string>& argv, const Environment& changes,
                           std::chrono::milliseconds limit) {
    Ran result;
    const std::string output = folder_ + "/run-output";
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = spawn(argv, changes, -1, fd);
    if (fd >= 0) close(fd);
    if (pid <= 0) return result;
    int status = 0;
    result.finished = harness::waitForExit(pid, limit, &status);
    if (!result.finished) {
        harness::stopChild(pid, 2s);
    } else if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = readWhole(output);
    return result;
}

// Returns without waiting. The session keeps no note of this process, so ending it is up to the
// caller.
pid_t CompositorSession::start(const std::vector<std::string>& argv, const Environment& changes,
                               const std::string& log) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = spawn(argv, changes, -1, fd);
    if (fd >= 0) close(fd);
    return pid;
}

void CompositorSession::startProbe() {
    int in[2], out[2];
    // Close-on-exec keeps these ends out of programs started later; one holding the writing end
    // would keep the probe from seeing its input end.
    if (pipe2(in, O_CLOEXEC) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    probe_ = spawn({kProbe}, {}, in[0], out[1]);
    // The probe's ends are closed here so that its death shows as an end of file on fromProbe_.
    close(in[0]);
    close(out[1]);
    toProbe_ = in[1];
    fromProbe_ = out[0];
}

// Sends one line and returns the answer without its line break. Failures come back as "error ..."
// too, so callers need to compare with "ok" alone.
std::string CompositorSession::ask(const std::string& command) {
    if (probe_ <= 0) startProbe();
    const std::string line = command + "\n";
    if (toProbe_ < 0 || write(toProbe_, line.data(), line.size()) != ssize_t(line.size()))
        return "error the probe does not run";
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Reads byte by byte, so nothing after the line break is taken. The 10 s are for the whole
    // answer: after 9.5 s, poll waits 500 ms at most.
    for (char c = 0; c != '\n';) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{fromProbe_, POLLIN, 0};
        // The time left is checked first because poll takes a negative limit as no limit. A read
        // of 0 bytes means the probe is gone.
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1 ||
            read(fromProbe_, &c, 1) != 1)
            return "error the probe gave no answer to " + command;
        if (c != '\n') answer += c;
    }
    return answer;
}

bool CompositorSession::tapKey(int code) {
    // The remote session is opened once and shared with movePointer; if opening fails, the next
    // call tries again.
    if (!keysOpen_) keysOpen_ = ask("keys") == "ok";
    return keysOpen_ && ask("key " + std::to_string(code) + " 1") == "ok" &&
           ask("key " + std::to_string(code) + " 0") == "ok";
}

namespace {

// Rows of 32-bit pixels, blue in the lowest byte, the highest byte not looked at.
Picture fromXrgb(const std::string& data, int width, int height) {
    Picture shot{width, height, {}};
    const size_t count = static_cast<size_t>(width) * height;
    // The size is checked before count is used, as a negative one would turn into a huge number.
    // 800x600 needs 480000 * 4 = 1920000 bytes; less gives an empty picture.
    if (width <= 0 || height <= 0 || data.size() < count * 4) return Picture{};
    shot.pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t xrgb = 0;
        // Copied, because the string's bytes need not be aligned for a 32-bit read. On a
        // little-endian machine the bytes 10 20 30 FF (hex) read as FF302010 and are kept as
        // 302010.
        std::memcpy(&xrgb, data.data() + 4 * i, 4);
        shot.pixels[i] = xrgb & 0xFFFFFF;
    }
    return shot;
}

} // namespace

bool CompositorSession::movePointer(double dx, double dy) {
    if (!keysOpen_) keysOpen_ = ask("keys") == "ok";
    return keysOpen_ && ask("move " + std::to_string(dx) + " " + std::to_string(dy)) == "ok";
}

Picture CompositorSession::mutterPicture() {
    // The cast lasts as long as the probe, so its node is asked for once and kept. From "ok 57"
    // the node is 57; an error's second word would land there too, hence the clearing.
    if (castNode_.empty()) {
        std::istringstream answer(
            ask("cast " + std::to_string(options_.width) + " " + std::to_string(options_.height)));
        std::string ok;
        answer >> ok >> castNode_;
        if (ok != "ok") castNode_.clear();
        if (castNode_.empty()) return Picture{};
    }
    // One frame of the cast: mutter draws a whole one for each reader that connects.
    const std::string file = folder_ + "/shot";
    // BGRx is the byte order fromXrgb reads. The exit code is checked before the file is, since an
    // earlier picture may still lie under the same name.
    const Ran taken =
        run({"gst-launch-1.0", "-q", "pipewiresrc", "path=" + castNode_, "num-buffers=1", "!",
             "videoconvert", "!", "video/x-raw,format=BGRx", "!", "filesink", "location=" + file});
    if (!taken.finished || taken.exitCode != 0) return Picture{};
    return fromXrgb(readWhole(file), options_.width, options_.height);
}

// Gives pixels as 0xRRGGBB whichever way they were taken, and an empty picture for Weston or after
// a failure.
Picture CompositorSession::picture() {
    Picture shot;
    if (options_.compositor == Compositor::Mutter) return mutterPicture();
    if (options_.compositor == Compositor::Kwin) {
        const std::string file = folder_ + "/shot";
        std::istringstream answer(ask("shot " + file));
        std::string ok;
        // The size comes from the probe's answer, not from the options, and tells how the raw file
        // is to be read.
        answer >> ok >> shot.width >> shot.height;
        if (ok != "ok") return Picture{};
        return fromXrgb(readWhole(file), shot.width, shot.height);
    }
    if (options_.compositor != Compositor::Sway) return shot;
    const Ran taken = run({"grim", "-t", "ppm", "-"});
    const std::string& data = taken.out;
    // run() joins standard error to the output, so a warning printed before the image fails this
    // test of the first two bytes.
    if (!taken.finished || taken.exitCode != 0 || data.rfind("P6", 0) != 0) return shot;
    std::istringstream header(data);
    std::string magic;
    int maxValue = 0;
    header >> magic >> shot.width >> shot.height >> maxValue;
    // One whitespace character parts the header from the pixels. After "P6", "800 600" and "255"
    // on lines of their own the position is 14, so the pixels begin at 15.
    const auto begin = static_cast<size_t>(header.tellg()) + 1;
    const size_t count = static_cast<size_t>(shot.width) * shot.height;
    // A header that could not be read leaves maxValue other than 255 and ends here. 255 also means
    // one byte a colour, three a pixel.
    if (maxValue != 255 || data.size() < begin + count * 3) return Picture{};
    shot.pixels.resize(count);
    // Unsigned, since a plain char may be signed and would spread a byte above 127 over the higher
    // colours.
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data() + begin);
    for (size_t i = 0; i < count; ++i)
        shot.pixels[i] =
            uint32_t{bytes[3 * i]} << 16 | uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    return shot;
}

} // namespace compositors
