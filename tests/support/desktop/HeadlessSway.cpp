// Starting sway headless as an unprivileged user, running programs on it, reading its
// picture with grim and its windows with swaymsg.
#include "support/desktop/HeadlessSway.h"
#include "support/desktop/ReachableCopies.h"

#include "support/desktop/DesktopUser.h"
#include "support/desktop/Process.h"
#include "support/headless/TempDir.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace harness {

using namespace std::chrono_literals;

// Starts sway in a fresh folder, learns the environment it gives its clients, and runs programs in
// that environment. The constructor works in steps and returns at the first failure with error_
// set, which is what running() looks at. Sway itself and every later program go through spawn():
// run() waits for the program and collects its output, start() hands back the pid, and
// screenshot() and tree() are built on run(). The programs depend on runtimeDir_ and environment_,
// so both are filled before the first spawn().
std::string withoutLeakChecks() {
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string(options != nullptr ? options : "") + ":detect_leaks=0";
}

// Stops at the first program not found: with sway and swaymsg there but no grim, `missing` becomes
// "grim" and Xwayland is not looked for. On true, `missing` keeps what the caller had in it.
bool haveDesktopPrograms(std::string& missing) {
    for (const char* program : {"sway", "swaymsg", "grim", "Xwayland"}) {
        if (!harness::haveProgram(program)) {
            missing = program;
            return false;
        }
    }
    return true;
}

HeadlessSway::HeadlessSway(int outputs) {
    // Only root can switch to another user; otherwise the desktop runs under the test's own ids.
    dropPrivileges_ = geteuid() == 0;
    uid_ = geteuid();
    gid_ = getegid();
    if (dropPrivileges_) {
        const DesktopUser user = desktopUser(error_);
        uid_ = user.uid;
        gid_ = user.gid;
        if (error_.empty()) error_ = keepX11SocketFolder();
        if (!error_.empty()) return;
    }

    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
    // X's.
    char folder[] = "/tmp/palumek-sway-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        error_ = "no temporary folder";
        return;
    }
    // Set as soon as the folder exists: the destructor then removes it even when a later step
    // fails.
    runtimeDir_ = folder;
    // mkdtemp made the folder for the test's user; after the change of user in spawn(), sway could
    // neither enter it nor make its sockets there.
    if (chown(folder, uid_, gid_) != 0 || chmod(folder, 0700) != 0) {
        error_ = "cannot give the folder to the desktop's user";
        return;
    }
    const std::string envFile = runtimeDir_ + "/desktop-environment";
    {
        std::ofstream config(runtimeDir_ + "/config");
        // The outputs stand side by side: with two, HEADLESS-1 is at 0 and HEADLESS-2 at 1024.
        for (int i = 0; i < outputs; ++i)
            config << "output HEADLESS-" << i + 1 << " mode 1024x768 position " << 1024 * i
                   << " 0\n";
        // The environment is written under another name and then renamed within the folder, so the
        // waiting loops, which look for envFile alone, cannot read a half-written one.
        config << "xwayland enable\n"
                  "default_border none\n"
                  // Written once the desktop runs: the environment its clients get.
                  "exec env > "
               << envFile << ".part && mv " << envFile << ".part " << envFile << "\n";
    }
    environment_ = {{"PATH", "/usr/local/bin:/usr/bin:/bin"},
                    {"HOME", runtimeDir_},
                    {"XDG_RUNTIME_DIR", runtimeDir_},
                    {"WLR_BACKENDS", "headless"},
                    {"WLR_RENDERER", "pixman"},
                    {"WLR_LIBINPUT_NO_DEVICES", "1"},
                    {"WLR_HEADLESS_OUTPUTS", std::to_string(outputs)}};
    const int log = open((runtimeDir_ + "/sway.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_ = spawn({"sway", "-c", runtimeDir_ + "/config"}, {}, log);
    if (log >= 0) close(log);
    // Only a failed fork shows here. A sway that cannot be executed is a child that exits with
    // 127, which the loop below notices.
    if (pid_ <= 0) {
        error_ = "cannot start sway";
        return;
    }

    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (access(envFile.c_str(), R_OK) != 0) {
        // A limit of 0 ms only asks whether sway has ended, so an early death is reported at once,
        // with its log, and not after 15 seconds.
        if (harness::waitForExit(pid_, 0ms) || std::chrono::steady_clock::now() > deadline) {
            error_ = "sway did not start: " + readFile(runtimeDir_ + "/sway.log");
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    readClientEnvironment(envFile);
    if (variable("WAYLAND_DISPLAY").empty() || variable("SWAYSOCK").empty()) {
        error_ = "sway gives its clients no WAYLAND_DISPLAY or SWAYSOCK";
        return;
    }
    // A loaded machine may see sway's first clients start before its Xwayland does
    // (sway 1.10): their environment then lacks DISPLAY. Ask for a client's environment
    // again, bounded, until it has it.
    const auto xwaylandDeadline = std::chrono::steady_clock::now() + 10s;
    // DISPLAY still missing after the 10 seconds sets no error_: running() stays true and
    // variable("DISPLAY") gives an empty string.
    while (variable("DISPLAY").empty() && std::chrono::steady_clock::now() < xwaylandDeadline) {
        std::this_thread::sleep_for(100ms);
        std::error_code ignored;
        // The old file has to go first, or the wait below would end at once on the environment
        // already read.
        std::filesystem::remove(envFile, ignored);
        run({"swaymsg", "exec",
             "env > " + envFile + ".part && mv " + envFile + ".part " + envFile});
        // swaymsg returns once sway has taken the command, not when the file is written, so the
        // file gets a wait of its own.
        const auto written = std::chrono::steady_clock::now() + 2s;
        while (access(envFile.c_str(), R_OK) != 0 && std::chrono::steady_clock::now() < written)
            std::this_thread::sleep_for(20ms);
        readClientEnvironment(envFile);
    }
}

void HeadlessSway::readClientEnvironment(const std::string& file) {
    std::istringstream lines(readFile(file));
    for (std::string line; std::getline(lines, line);) {
        // Cut at the first '=', so a value may contain more of them. A name absent from the file
        // keeps the value it had in environment_.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        if (name == "WAYLAND_DISPLAY" || name == "DISPLAY" || name == "SWAYSOCK")
            environment_[name] = line.substr(equals + 1);
    }
}

HeadlessSway::~HeadlessSway() {
    // Sway is stopped before its folder is removed, while nothing of its own can still be writing
    // there.
    if (pid_ > 0) harness::stopChild(pid_);
    if (!runtimeDir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir_, ignored);
    }
}

std::string HeadlessSway::variable(const std::string& name) const {
    auto found = environment_.find(name);
    return found == environment_.end() ? "" : found->second;
}

pid_t HeadlessSway::spawn(const std::vector<std::string>& argv, const Environment& changes,
                          int outputFd) {
    // Prepared before the fork: in a child of a program with several threads, allocating memory
    // could wait forever on a lock another thread held.
    ExecLines lines(argv, environment_, changes,
                    dropPrivileges_ ? std::optional(runtimeDir_) : std::nullopt);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    // The parent leaves here with the pid, or -1 when fork failed. The child never returns: it
    // becomes the program or ends by _exit, which skips the test program's exit handlers.
    if (pid != 0) return pid;
    // The groups go first and the user last, since a process that has given up root may no longer
    // change its groups.
    if (dropPrivileges_ && (setgroups(0, nullptr) != 0 || setresgid(gid_, gid_, gid_) != 0 ||
                            setresuid(uid_, uid_, uid_) != 0))
        _exit(126);
    // Set after the change of user, which clears it: the program goes with the test.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before the prctl call would send no signal; the changed parent pid shows
    // that case.
    if (getppid() != parent) _exit(1);
    const int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, STDIN_FILENO);
    if (outputFd >= 0) {
        dup2(outputFd, STDOUT_FILENO);
        dup2(outputFd, STDERR_FILENO);
    }
    if (chdir(runtimeDir_.c_str()) != 0) _exit(126);
    // A name without a slash is looked up in the test's own PATH, not the one in envp. Codes 126
    // and 127 tell a failed preparation from a failed exec.
    execvpe(lines.args()[0], lines.args(), lines.envp());
    _exit(127);
}

// A program killed at the limit gives finished false, exitCode -1 and the output so far; one ended
// by a signal gives finished true and exitCode -1. Each call truncates the same run-output file,
// so two runs must not overlap.
Result HeadlessSway::run(const std::vector<std::string>& argv, const Environment& changes,
                         std::chrono::milliseconds limit) {
    Result result;
    const std::string log = runtimeDir_ + "/run-output";
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = spawn(argv, changes, fd);
    if (fd >= 0) close(fd);
    if (pid <= 0) return result;
    int status = 0;
    result.finished = harness::waitForExit(pid, limit, &status);
    if (!result.finished) {
        harness::stopChild(pid, 2s);
    } else if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = readFile(log);
    return result;
}

// The returned pid is the caller's to wait for or stop; it is -1 when fork failed. The log is
// opened before the change of user, so its path needs to be writable for the test's user only.
pid_t HeadlessSway::start(const std::vector<std::string>& argv, const Environment& changes,
                          const std::string& log) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = spawn(argv, changes, fd);
    if (fd >= 0) close(fd);
    return pid;
}

Screenshot HeadlessSway::screenshot() {
    Screenshot shot;
    const Result taken = run({"grim", "-t", "ppm", "-"});
    const std::string& data = taken.out;
    // run() joins standard error to the picture, so a message printed ahead of it also fails the
    // "P6" check and gives an empty Screenshot.
    if (!taken.finished || taken.exitCode != 0 || data.rfind("P6", 0) != 0) return shot;
    // "P6", width, height, the largest value (255), one blank, then RGB bytes.
    std::istringstream header(data);
    std::string magic;
    int maxValue = 0;
    header >> magic >> shot.width >> shot.height >> maxValue;
    // Reading 255 stops right at the blank after it, and one more is the first pixel byte:
    // "P6\n1024 768\n255\n" has 16 bytes, tellg() gives 15 and start is 16.
    const auto start = static_cast<size_t>(header.tellg()) + 1;
    const size_t count = static_cast<size_t>(shot.width) * shot.height;
    if (maxValue != 255 || data.size() < start + count * 3) return Screenshot{};
    shot.pixels.resize(count);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data() + start);
    // Three bytes make one pixel, red highest: 0x12, 0x34, 0x56 become 0x123456.
    for (size_t i = 0; i < count; ++i)
        shot.pixels[i] =
            uint32_t{bytes[3 * i]} << 16 | uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
    return shot;
}

std::string HeadlessSway::tree() {
    const Result listed = run({"swaymsg", "-t", "get_tree"});
    return listed.finished && listed.exitCode == 0 ? listed.out : "";
}

} // namespace harness
