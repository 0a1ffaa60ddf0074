// Forms (top-level windows) and the application object with its message loop.
#pragma once

#include "vcl/Controls.h"
#include "vcl/ProgramRun.h"
#include "vcl/SysUtils.h"

#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace backend {
class Backend;
struct Event;
} // namespace backend
namespace vcl {
class MessageLoop;
class Screen;
} // namespace vcl

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class TForm : public TWinControl {
  public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    TBorderStyle BorderStyle = bsSingle;
    TWindowState WindowState = wsNormal;
    std::string Caption;

    TNotifyEvent OnCreate;
    TKeyPressEvent OnKeyPress;

    // The main form's close ends the program; a modal form's close ends its modal run.
    void Close();
    int ModalResult = mrNone;

    // A typed character for this form (it holds the keyboard focus).
    virtual void KeyPress(char& key);
    // Input for a box drawn by the layer; the main form routes the mouse instead.
    virtual void BoxMouse(const backend::Event&) {}
    virtual void BoxKey(const backend::Event&) {}
    virtual bool IsBox() const { return false; }
    bool IsForm() const override { return true; }

    bool SetLayoutProperty(const std::string& name, const LayoutValue& value) override;
    bool SetLayoutEvent(const std::string& event, const LayoutHandler& handler) override;

    // The name its layout resource goes by (the class name, as the layout was saved).
    virtual std::string LayoutName() const { return {}; }
    virtual void BindLayout(struct LayoutBindings&) {}
};

// The application object. Its run (vcl::Runtime) makes it, owns the screen, the loop
// and the window handles it hands out, and destroys it at the end; the application
// reaches them through the run's interface (vcl::ProgramRun).
class TApplication : public TComponent {
  public:
    // Shows a failure to the player and waits for the answer. The run hands over the
    // layer's error box (vcl::ShowErrorBox): the boxes are forms themselves and stand
    // above this unit.
    using ErrorBox = std::function<void(const std::string& caption, const std::string& text)>;

    TApplication(vcl::ProgramRun& run, ErrorBox showError);
    ~TApplication() override;

    void Initialize();
    void SetTitle(const std::string& title);
    const std::string& Title() const { return title_; }

    // Builds a form from its layout. The reference is set before the form's own
    // construction begins, so the creation handler finds it set. A form whose layout
    // fails is destroyed with whatever of it was built, as a failed construction is:
    // no half-made component (a running timer, say) outlives the failure.
    template <class T> void CreateForm(T*& reference) {
        void* memory = ::operator new(sizeof(T));
        reference = static_cast<T*>(memory);
        T* form = nullptr;
        try {
            form = new (memory) T(this);
        } catch (...) {
            reference = nullptr;
            ::operator delete(memory);
            throw;
        }
        try {
            FormConstructed(*form);
        } catch (...) {
            reference = nullptr;
            form->~T();
            ::operator delete(memory);
            throw;
        }
    }

    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    TForm* MainForm() const { return mainForm_; }

    // A failure that left a handler: EAbort is dropped, anything else shown.
    void HandleException(const std::exception& error);
    void ShowException(const std::exception& error);

    // The run's machine, screen and loop, for the programs that look at them or drive
    // the loop themselves (the tests, the benchmarks, the soak, the fuzzers). They are
    // the runtime's, which the components reach through vcl::ProgramRun::current().
    backend::Backend& Backend();
    vcl::Screen& Screen();
    vcl::MessageLoop& Loop();
    // Opens the program's window (hidden) if it is not open yet.
    void EnsureWindow();
    void ShowWindow();
    void ScreenResized();

  private:
    void FormConstructed(TForm& form);

    vcl::ProgramRun& run_;
    ErrorBox showError_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool windowOpen_ = false;
    bool windowShown_ = false;
};

extern TApplication* Application;

// Thrown by Halt to end the program: it passes every handler's guard and is caught
// by the program's start, which then runs the final clean-up.
struct ProgramHalt {
    int exitCode;
};

// Ends the program at once with the final clean-up; never returns.
[[noreturn]] void Halt(int exitCode = 0);
