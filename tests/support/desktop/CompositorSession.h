// A private Wayland compositor for one test, as a player's desktop runs it: GNOME's
// mutter headless with a virtual monitor, KDE's kwin_wayland in a window of an Xvfb, sway
// headless (one output or several side by side, at a chosen scale), or weston headless;
// each with its own D-Bus session (and PipeWire for mutter's screen cast) and, where
// asked, Xwayland. Run as root, the compositor and everything started on it run as the
// unprivileged user "palumek-test", as these compositors refuse or misbehave as root.
// Every wait is bounded; all of it ends with the test.
#pragma once

#include "support/desktop/ChildProcess.h"
#include "support/desktop/Environment.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace harness {

class ScreenWatch;
class XvfbServer;

enum class Compositor { Mutter, Kwin, Sway, Weston };

struct DesktopOptions {
    Compositor compositor = Compositor::Sway;
    bool xwayland = true;
    int scale = 1;                  // sway and mutter
    int width = 1024, height = 768; // each output's mode
    int outputs = 1;                // sway only: side by side, left to right
};

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, rows packed
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool empty() const { return pixels.empty(); }
};

struct DesktopCommandResult {
    bool finished = false; // within the limit
    int exitCode = -1;
    std::string out; // standard output and standard error
};

class CompositorSession {
  public:
    explicit CompositorSession(const DesktopOptions& options);
    ~CompositorSession();
    CompositorSession(const CompositorSession&) = delete;
    CompositorSession& operator=(const CompositorSession&) = delete;

    bool running() const { return compositor_ != nullptr && error_.empty(); }
    const std::string& error() const { return error_; }
    // A folder of the desktop's user (its XDG_RUNTIME_DIR), for the programs' files.
    const std::string& folder() const { return folder_; }
    // The processes of the session by that name (the compositor, its Xwayland), as they
    // run now.
    std::vector<pid_t> processes(const std::string& name) const;
    // The compositor's output so far.
    std::string log() const;
    // A variable of the environment the desktop gives its clients.
    std::string variable(const std::string& name) const;

    // Runs a program as the desktop's user in the desktop's environment, changed by
    // `changes`, and waits for it; one still running at the limit is killed.
    DesktopCommandResult run(const std::vector<std::string>& argv, const Environment& changes = {},
                             std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Starts one that way and leaves it running, its output going to `log`; the
    // ChildProcess given back ends it when it goes.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& argv,
                                        const Environment& changes, const std::string& log);

    // A line to the desktop's probe, and its answer; "error ..." when it gave none within
    // the limit. The probe is mutter's on the desktop's D-Bus (see
    // tests/compositors/CompositorProbe.cpp), or KWin's fake input (KwinFakeInput.cpp),
    // started at the first line and kept for the whole session.
    std::string ask(const std::string& command,
                    std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Opens mutter's remote desktop session, whose keyboard and pointer then join the
    // seat; tapKey and movePointer open it when it is not open yet.
    bool openRemoteDesktop();
    // An evdev key pressed and released through mutter's remote desktop.
    bool tapKey(int code);
    // The pointer moved by this much through mutter's remote desktop.
    bool movePointer(double dx, double dy);
    // The whole output: a frame of mutter's screen cast, KWin's window read from its X
    // server, or grim on sway; empty on weston or when the compositor gave none.
    Picture picture();
    // Why the last picture could not be taken.
    const std::string& pictureProblem() const { return pictureProblem_; }
    // Pictures until `done` holds for one, or the limit; the last one taken. Between two,
    // `meanwhile` runs (by default a pause of 50 ms).
    Picture waitForPicture(const std::function<bool(const Picture&)>& done,
                           std::chrono::milliseconds limit,
                           const std::function<void()>& meanwhile = {});
    // sway's tree of outputs and windows, as JSON text.
    std::string tree();

  private:
    std::vector<std::string> mutterCommand(const std::string& ready);
    std::vector<std::string> kwinCommand(const std::string& ready);
    std::vector<std::string> swayCommand();
    std::vector<std::string> westonCommand();
    // A program of the desktop's: as its user, in its folder, with its environment (and
    // the test's sanitizer options) changed by `changes`, set up further by `options`.
    std::unique_ptr<ChildProcess> spawn(std::vector<std::string> argv, const Environment& changes,
                                        ChildOptions options);
    // Takes the variables a client needs from a client's `env` output.
    void readClientEnvironment(const std::string& file);
    void askSwayForItsXwayland(const std::string& file);
    void startProbe();
    Picture mutterPicture();
    Picture kwinPicture();
    Picture swayPicture();

    DesktopOptions options_;
    std::optional<DesktopUser> user_;          // when run as root
    std::unique_ptr<ChildProcess> compositor_; // leads the session's process group
    std::string folder_;
    std::map<std::string, std::string> environment_;
    std::string error_;
    std::unique_ptr<ChildProcess> probe_;
    int toProbe_ = -1, fromProbe_ = -1;
    bool keysOpen_ = false;
    std::string castNode_; // mutter's screen cast, once started
    std::string pictureProblem_;
    // KWin's X server, where its window shows the output, and the test's eye on it.
    std::unique_ptr<XvfbServer> host_;
    std::unique_ptr<ScreenWatch> hostWatch_;
};

// The tool that types and moves the pointer through KWin's fake input, when built.
const char* fakeInputTool();

// The first program the compositor's tests need that is not installed (or built), or
// empty.
std::string missingPrograms(Compositor compositor);

// ASAN_OPTIONS as the test has them, with leak checks off: SDL 2.26's Wayland driver
// leaks a few allocations of its own (2.6 KB in 6, in its listeners and its window
// creation), and its library has no symbols by which a suppression could name them
// alone. AddressSanitizer's other checks and UndefinedBehaviorSanitizer stay on.
std::string withoutLeakChecks();

} // namespace harness
