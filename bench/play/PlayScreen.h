// The screen a session plays on: a private Xvfb with a black root (so that a program's
// first frame is told apart from nothing) and the watch on it.
#pragma once

#include "support/desktop/ChildProcess.h"
#include "support/desktop/ScreenWatch.h"
#include "support/desktop/XvfbServer.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace play {

class PlayScreen {
  public:
    PlayScreen(int width, int height);
    bool ready() const { return watch_ != nullptr; }
    pid_t serverPid() const { return server_->pid(); }
    harness::ScreenWatch& watch() { return *watch_; }

    // Waits, bounded, until the screen shows anything but black: the milliseconds from
    // `spawnUs` (nowUs()) to the look that showed it; nullopt when the program ended
    // (`ended` is then set) or showed nothing in time. The screen is looked at when the
    // server reports drawing, and at least every 100 ms.
    std::optional<long> firstFrameSeen(harness::ChildProcess& program, double spawnUs, bool& ended);
    // Puts the screen into a PPM file (for --keep).
    void save(const std::string& path);

  private:
    int width_, height_;
    std::unique_ptr<harness::XvfbServer> server_;
    std::unique_ptr<harness::ScreenWatch> watch_;
};

} // namespace play
