// The program's run: its start, its end, and the paths that come back up from the
// system calls (posted messages, a tune's end).
#include "vcl/Runtime.h"

#include "base/Assert.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/MessageLoop.h"
#include "vcl/Screen.h"
#include "win/Mci.h"

#include <cstdio>
#include <new>
#include <typeinfo>

namespace vcl {
namespace {

// The runtime's report of a start that failed before the message loop ran.
void reportFailedStart(TApplication& application, const std::exception& error) {
    const auto* exception = dynamic_cast<const Exception*>(&error);
    std::string className = exception ? exception->ClassName() : typeid(error).name();
    char where[64];
    std::snprintf(where, sizeof where, "%p", static_cast<const void*>(&typeid(error)));
    const std::string text = "Exception " + className + " in module palumek at " + where + ".\n" +
                             AddFullStop(error.what());
    std::fprintf(stderr, "Application Error: %s\n", text.c_str());
    try {
        application.ShowWindow();
        ShowBox("Application Error", text, BoxIcon::Stop, {{"OK", mrOk}}, 0, 0);
    } catch (const std::exception&) {
        // No window to show it in: stderr has it.
    }
}

} // namespace

Runtime::Runtime(backend::Backend& backend) : backend_(backend) {
    PALUMEK_ASSERT(!active_, "one runtime at a time");
    session_.emplace(backend, [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        post(window, message, wParam, lParam);
    });
    // The application object's storage is taken first, the screen and the loop after
    // it, as the application object made them before the run had an owner: the heap
    // then places them and the forms' pictures as before, and the paint of a tick
    // measured 10 % slower with another order (by where the pictures landed).
    void* storage = ::operator new(sizeof(TApplication));
    try {
        screen_ = std::make_unique<Screen>(backend);
        loop_ = std::make_unique<MessageLoop>(backend, *screen_);
        active_ = this;
        application_ = new (storage) TApplication(*this);
    } catch (...) {
        active_ = nullptr;
        ::operator delete(storage);
        throw;
    }
    Application = application_;
}

Runtime::~Runtime() {
    try {
        delete application_;
    } catch (const ProgramHalt&) {
    }
    Application = nullptr;
    application_ = nullptr;
    windows_.clear();
    loop_.reset();
    screen_.reset();
    backend_.closeWindow();
    active_ = nullptr;
    session_.reset();
}

int Runtime::run(void (*body)()) {
    try {
        body();
    } catch (const ProgramHalt& halt) {
        return halt.exitCode;
    } catch (const std::exception& error) {
        reportFailedStart(*application_, error);
        return 1;
    }
    return 0;
}

uintptr_t Runtime::registerWindow(TWinControl* control) {
    uintptr_t handle = nextHandle_++;
    windows_[handle] = control;
    return handle;
}

void Runtime::unregisterWindow(uintptr_t handle) {
    windows_.erase(handle);
}

void Runtime::controlDestroyed(TControl* control) {
    screen_->ControlDestroyed(control);
    loop_->Forget(control);
}

void Runtime::post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto found = windows_.find(window);
    if (found == windows_.end()) return; // the window is gone: the message with it
    TWinControl* control = found->second;
    loop_->Post(control,
                [control, message, wParam, lParam] { control->WndProc(message, wParam, lParam); });
}

void Runtime::musicFinished(int music) {
    win::mciMusicFinished(music);
}

int RunProgram(backend::Backend& backend, void (*body)()) {
    Runtime runtime(backend);
    return runtime.run(body);
}

} // namespace vcl
