// The program's run: its start, its end, and the paths that come back up from the
// system calls (posted messages, a tune's end).
#include "vcl/Runtime.h"

#include "base/Assert.h"
#include "base/ProgramName.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/MessageLoop.h"
#include "vcl/Screen.h"
#include "win/Mci.h"

#include <cstdio>
#include <typeinfo>

namespace vcl {
namespace {

// The runtime's report of a start that failed before the message loop ran.
void reportFailedStart(TApplication& application, const std::exception& error) {
    // An exception of the program names its own class; any other std::exception falls back on the
    // type name the C++ library gives, which may not be readable.
    const auto* exception = dynamic_cast<const Exception*>(&error);
    std::string className = exception ? exception->ClassName() : typeid(error).name();
    char where[64];
    std::snprintf(where, sizeof where, "%p", static_cast<const void*>(&typeid(error)));
    const std::string text = "Exception " + className + " in module " + base::kProgramName +
                             " at " + where + ".\n" + AddFullStop(error.what());
    std::fprintf(stderr, "Application Error: %s\n", text.c_str());
    try {
        application.ShowWindow();
        ShowBox("Application Error", text, BoxIcon::Stop, {{"OK", mrOk}}, 0, 0);
    } catch (const std::exception&) {
        // No window to show it in: stderr has it.
    }
}

} // namespace

Runtime::Runtime(backend::Backend& backend)
    : backend_(backend),
      session_(backend, [this](HWND window, UINT message, WPARAM wParam,
                               LPARAM lParam) { postMessage(window, message, wParam, lParam); }),
      screen_(std::make_unique<Screen>(*this)), loop_(std::make_unique<MessageLoop>(*this)) {
    PALUMEK_ASSERT(!active_, "one runtime at a time");
    // Set before the application is made, so that whatever its constructor reaches can already
    // call ProgramRun::current().
    active_ = this;
    try {
        application_ = new TApplication(*this, ShowErrorBox);
    } catch (...) {
        // A constructor that throws gets no destructor call, so active_ is cleared here; left set,
        // it would fail the assertion above for the next Runtime.
        active_ = nullptr;
        throw;
    }
    Application = application_;
}

Runtime::~Runtime() {
    try {
        // The application goes first, while active_, the screen, the loop and the window registry
        // still stand: controls that die with it come back through controlDestroyed and
        // unregisterWindow. A Halt thrown on the way stops here, since the run is ending already.
        delete application_;
    } catch (const ProgramHalt&) {
    }
    Application = nullptr;
    application_ = nullptr;
    windows_.clear();
    loop_.reset();
    screen_.reset();
    // The backend belongs to the caller, so its window is closed but the object stays. session_ is
    // a member and ends only after this body.
    backend_.closeWindow();
    active_ = nullptr;
}

int Runtime::run(void (*body)()) {
    try {
        body();
    } catch (const ProgramHalt& halt) {
        return halt.exitCode;
    } catch (const std::exception& error) {
        // The application still exists here, because only the destructor deletes it, so the report
        // can use its window.
        reportFailedStart(*application_, error);
        return 1;
    }
    return 0;
}

uintptr_t Runtime::registerWindow(TWinControl* control) {
    // Handles count up from 0x100 (the first control gets 0x100, the next 0x101) and a freed one
    // is not given out again, so a message sent late to a closed window finds no entry instead of
    // a newer control.
    uintptr_t handle = nextHandle_++;
    windows_[handle] = control;
    return handle;
}

void Runtime::unregisterWindow(uintptr_t handle) {
    windows_.erase(handle);
}

void Runtime::controlDestroyed(TControl* control) {
    // Both keep raw pointers to the control, the screen as its capture and the loop as the target
    // of posts. The entry in windows_ is not touched here; it goes through unregisterWindow.
    screen_->ControlDestroyed(control);
    loop_->Forget(control);
}

void Runtime::postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto found = windows_.find(window);
    if (found == windows_.end()) return; // the window is gone: the message with it
    TWinControl* control = found->second;
    // The action captures the control as a raw pointer. Naming the same control as the target is
    // what lets Forget drop the action when the control is destroyed first.
    loop_->Post(control,
                [control, message, wParam, lParam] { control->WndProc(message, wParam, lParam); });
}

void Runtime::invalidate(const base::Rect& rect) {
    screen_->Invalidate(rect);
}

void Runtime::invalidateAll() {
    screen_->InvalidateAll();
}

void Runtime::updatePointer() {
    screen_->UpdatePointer();
}

void Runtime::addForm(TForm* form) {
    screen_->AddForm(form);
}

void Runtime::removeForm(TForm* form) {
    screen_->RemoveForm(form);
}

void Runtime::screenResized() {
    screen_->Resized();
}

int Runtime::screenWidth() {
    return screen_->Width();
}

int Runtime::screenHeight() {
    return screen_->Height();
}

void Runtime::runLoop(const std::function<bool()>& done) {
    loop_->Run(done);
}

void Runtime::post(TComponent* target, std::function<void()> action) {
    loop_->Post(target, std::move(action));
}

void Runtime::addTimer(LoopTimer* timer) {
    loop_->AddTimer(timer);
}

void Runtime::removeTimer(LoopTimer* timer) {
    loop_->RemoveTimer(timer);
}

int64_t Runtime::firstDue(int intervalMs) {
    return loop_->FirstDue(intervalMs);
}

void Runtime::musicFinished(int music) {
    win::mciMusicFinished(music);
}

int RunProgram(backend::Backend& backend, void (*body)()) {
    Runtime runtime(backend);
    return runtime.run(body);
}

} // namespace vcl
