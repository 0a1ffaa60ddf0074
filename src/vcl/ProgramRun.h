// What the components need of the program that runs: the machine, the screen's
// invalidation and pointer, the window handles, the message loop's posts, turns and
// timers, and the application object. The run (vcl::Runtime) makes and owns the
// screen, the loop and the application and stands above all of them; the components
// stand below it and reach it through this interface alone, so that no component's
// file includes the run or the parts the run is made of.
#pragma once

#include "base/Assert.h"
#include "base/Rect.h"

#include <cstdint>
#include <functional>

namespace backend {
class Backend;
}
namespace win {
class Session;
}
class TApplication;
class TComponent;
class TControl;
class TForm;
class TWinControl;

namespace vcl {

class LoopTimer;
class MessageLoop;
class Screen;

class ProgramRun {
  public:
    // The run of the program that runs; there must be one. A component is made and
    // destroyed inside a run (the forms belong to the application object, which the
    // run destroys first at its end; a box lives while the loop waits for its answer).
    // Inline: the setters of every moving control ask for it.
    static ProgramRun& current() {
        PALUMEK_ASSERT(active_, "a runtime exists while the program runs");
        return *active_;
    }

    virtual backend::Backend& backend() = 0;
    virtual win::Session& session() = 0;
    virtual TApplication& application() = 0;
    // The run's screen and loop themselves, for the parts above them (the boxes).
    virtual Screen& screen() = 0;
    virtual MessageLoop& loop() = 0;

    // The screen, as the controls and forms use it.
    virtual void invalidate(const base::Rect& rect) = 0;
    virtual void invalidateAll() = 0;
    virtual void updatePointer() = 0;
    virtual void addForm(TForm* form) = 0;
    virtual void removeForm(TForm* form) = 0;
    virtual void screenResized() = 0;
    virtual int screenWidth() = 0;
    virtual int screenHeight() = 0;

    // Window handles of windowed controls, for the messages the system calls post.
    virtual uintptr_t registerWindow(TWinControl* control) = 0;
    virtual void unregisterWindow(uintptr_t handle) = 0;
    // A control is being destroyed: the screen lets go of its mouse capture and the loop
    // drops the messages posted to it.
    virtual void controlDestroyed(TControl* control) = 0;

    // The message loop, as the application and the components use it.
    virtual void runLoop(const std::function<bool()>& done) = 0;
    virtual void post(TComponent* target, std::function<void()> action) = 0;
    virtual void addTimer(LoopTimer* timer) = 0;
    virtual void removeTimer(LoopTimer* timer) = 0;
    virtual int64_t firstDue(int intervalMs) = 0;

    // The end of a tune, as the machine reported it to the message loop.
    virtual void musicFinished(int music) = 0;

  protected:
    ProgramRun() = default;
    ~ProgramRun() = default;
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    static inline ProgramRun* active_ = nullptr; // the run of the program that runs
};

} // namespace vcl
