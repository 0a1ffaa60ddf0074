// A private sway on its headless backend (software rendering, no input devices), with
// Xwayland, for one test. sway refuses to run as root: run as root, the desktop and
// everything started on it run as the unprivileged user "palumek-test", made when
// missing. Every wait is bounded; the desktop and its programs end with the test.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace harness {

using Environment = std::map<std::string, std::optional<std::string>>;

struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, rows packed
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool empty() const { return pixels.empty(); }
};

struct Result {
    bool finished = false; // within the limit
    int exitCode = -1;
    std::string out; // standard output and standard error
};

class HeadlessSway {
  public:
    // Starts sway with `outputs` outputs of 1024 x 768 side by side and waits, bounded,
    // until its clients' environment (WAYLAND_DISPLAY, DISPLAY of its Xwayland,
    // SWAYSOCK) is known.
    explicit HeadlessSway(int outputs = 1);
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    bool running() const { return pid_ > 0 && error_.empty(); }
    const std::string& error() const { return error_; }
    // A folder of the desktop's user, for the programs' files.
    const std::string& folder() const { return runtimeDir_; }
    std::string variable(const std::string& name) const;

    // Runs a program as the desktop's user, in its environment changed by `changes`,
    // and waits for it; a program still running at the limit is killed.
    Result run(const std::vector<std::string>& argv, const Environment& changes = {},
               std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Starts a program the same way and leaves it running; its output goes to `log`.
    pid_t start(const std::vector<std::string>& argv, const Environment& changes,
                const std::string& log);

    // The output's picture, taken with grim.
    Screenshot screenshot();
    // sway's tree of outputs and windows, as JSON text.
    std::string tree();

  private:
    pid_t spawn(const std::vector<std::string>& argv, const Environment& changes, int outputFd);
    // Takes WAYLAND_DISPLAY, DISPLAY and SWAYSOCK from a client's `env` output.
    void readClientEnvironment(const std::string& file);

    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool dropPrivileges_ = false;
    pid_t pid_ = -1;
    std::string runtimeDir_;
    std::map<std::string, std::string> environment_;
    std::string error_;
};

// ASAN_OPTIONS as the test has them, with leak checks off: SDL 2.26's Wayland driver
// leaks a few allocations of its own (2.6 KB in 6, in its listeners and its window
// creation), and its library has no symbols by which a suppression could name them
// alone. AddressSanitizer's other checks and UndefinedBehaviorSanitizer stay on.
std::string withoutLeakChecks();

// True when sway, swaymsg, grim and Xwayland are installed.
bool haveDesktopPrograms(std::string& missing);

} // namespace harness
