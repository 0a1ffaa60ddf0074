// A private Wayland compositor for one test, as a player's desktop runs it: GNOME's
// mutter headless with a virtual monitor, KDE's kwin_wayland on its virtual output, sway
// headless at a chosen scale, or weston headless; each with its own D-Bus session (and
// PipeWire for mutter's screen cast) and, where asked, Xwayland. Run as root, the compositor and
// everything started on it run as the unprivileged user "palumek-test" (made when missing), as
// these compositors refuse or misbehave as root. Every wait is bounded; all of it ends with the
// test.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace compositors {

enum class Compositor { Mutter, Kwin, Sway, Weston };

struct Options {
    Compositor compositor = Compositor::Sway;
    bool xwayland = true;
    int scale = 1;                  // sway and mutter
    int width = 1024, height = 768; // the output's mode
};

using Environment = std::map<std::string, std::optional<std::string>>;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, rows packed
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool empty() const { return pixels.empty(); }
};

struct Ran {
    bool finished = false;
    int exitCode = -1;
    std::string out; // standard output and standard error
};

class CompositorSession {
  public:
    explicit CompositorSession(const Options& options);
    ~CompositorSession();
    CompositorSession(const CompositorSession&) = delete;
    CompositorSession& operator=(const CompositorSession&) = delete;

    bool running() const { return pid_ > 0 && error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& folder() const { return folder_; }
    // The processes of the session by that name (the compositor, its Xwayland), as they
    // run now.
    std::vector<pid_t> processes(const std::string& name) const;
    // The compositor's output so far.
    std::string log() const;
    std::string variable(const std::string& name) const;

    // Runs a program as the desktop's user in the desktop's environment, changed by
    // `changes`, and waits for it; one still running at the limit is killed.
    Ran run(const std::vector<std::string>& argv, const Environment& changes = {},
            std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Starts one that way and leaves it running; its output goes to `log`.
    pid_t start(const std::vector<std::string>& argv, const Environment& changes,
                const std::string& log);

    // A line to the probe on the desktop's D-Bus (see CompositorProbe.cpp), and its
    // answer; "error ..." when it gave none in time.
    std::string ask(const std::string& command);
    // An evdev key pressed and released through mutter's remote desktop.
    bool tapKey(int code);
    // The pointer moved by this much through mutter's remote desktop.
    bool movePointer(double dx, double dy);
    // The whole output: a frame of mutter's screen cast, KWin's screenshot, or grim on
    // sway; empty on weston or when the compositor gave none.
    Picture picture();

  private:
    pid_t spawn(const std::vector<std::string>& argv, const Environment& changes, int inFd,
                int outFd, bool leadsGroup = false);
    std::vector<std::string> command(const Options& options);
    void startProbe();
    Picture mutterPicture();

    Options options_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    bool dropPrivileges_ = false;
    pid_t pid_ = -1;
    std::string folder_;
    std::map<std::string, std::string> environment_;
    std::string error_;
    pid_t probe_ = -1;
    int toProbe_ = -1, fromProbe_ = -1;
    bool keysOpen_ = false;
    std::string castNode_; // mutter's screen cast, once started
};

// The tool that types and moves the pointer through KWin's fake input, when built.
const char* fakeInputTool();

// Why the compositor's test cannot run here (its programs are not installed), or empty.
std::string missingPrograms(Compositor compositor);

} // namespace compositors
