// The program's run: the one object that owns what lives exactly as long as a program
// runs on a machine. It holds the machine (the backend), the system calls' session on it
// (win::Session: the machine they reach, a fresh media device table, the message
// poster), the screen, the message loop, the registry of window handles, and the
// application object `Application`, which it makes at the start and destroys at the end
// (the final clean-up). Everything that runs the game, the program itself, the tests,
// the benchmarks, the soak and the fuzzers, starts it through a Runtime.
#pragma once

#include "vcl/ProgramRun.h"
#include "win/Messages.h"
#include "win/Session.h"

#include <cstdint>
#include <map>
#include <memory>

namespace backend {
class Backend;
}
class TApplication;
class TControl;
class TWinControl;

namespace vcl {

class MessageLoop;
class Screen;

class Runtime final : public ProgramRun {
  public:
    // Sets up the run on this machine and makes `Application`. One runtime at a time.
    explicit Runtime(backend::Backend& backend);
    // Destroys `Application` with every component it owns, closes the window and ends
    // the system calls' session.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Runs a program body as the old platform's runtime does: Halt becomes the exit code,
    // and a start that fails before the loop runs is reported ("Application Error" in a
    // box and on stderr) with exit code 1. Returns the exit code. Anything that is not
    // an exception of the program (a test's own signal to stop) passes through, and the
    // runtime stays up until it is destroyed.
    int run(void (*body)());

    // The runtime of the program that runs; there must be one.
    static Runtime& current() { return static_cast<Runtime&>(ProgramRun::current()); }

    // What the components reach of the run (ProgramRun), served by the screen, the loop
    // and the window registry this runtime owns.
    backend::Backend& backend() override { return backend_; }
    win::Session& session() override { return session_; }
    TApplication& application() override { return *application_; }
    Screen& screen() override { return *screen_; }
    MessageLoop& loop() override { return *loop_; }

    void invalidate(const base::Rect& rect) override;
    void invalidateAll() override;
    void updatePointer() override;
    void addForm(TForm* form) override;
    void removeForm(TForm* form) override;
    void screenResized() override;
    int screenWidth() override;
    int screenHeight() override;

    uintptr_t registerWindow(TWinControl* control) override;
    void unregisterWindow(uintptr_t handle) override;
    void controlDestroyed(TControl* control) override;

    void runLoop(const std::function<bool()>& done) override;
    void post(TComponent* target, std::function<void()> action) override;
    void addTimer(LoopTimer* timer) override;
    void removeTimer(LoopTimer* timer) override;
    int64_t firstDue(int intervalMs) override;

    // The end of a tune, as the machine reported it to the message loop. This is the
    // whole path of a tune's end from here on: the media devices that play the tune
    // (win::mciMusicFinished) stop and post MM_MCINOTIFY to the window that asked for a
    // notice (PostMessageA); the poster of this runtime finds that window among the
    // registered ones and queues its WndProc on the loop, tagged with the control, so
    // the next turn runs it (TMediaPlayer::WndProc) unless the control is gone by then.
    void musicFinished(int music) override;

  private:
    // Where PostMessageA delivers: the registered window's WndProc, on the loop.
    void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    backend::Backend& backend_;
    win::Session session_;
    std::unique_ptr<Screen> screen_;
    std::unique_ptr<MessageLoop> loop_;
    std::map<uintptr_t, TWinControl*> windows_;
    uintptr_t nextHandle_ = 0x100;
    TApplication* application_ = nullptr;
};

// A program body run on a runtime of its own on this machine; returns the exit code.
int RunProgram(backend::Backend& backend, void (*body)());

} // namespace vcl
