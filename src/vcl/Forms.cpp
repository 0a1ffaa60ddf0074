// Forms, the application object and Halt.
#include "vcl/Forms.h"

#include "backend/Backend.h"
#include "base/ProgramName.h"
#include "vcl/Layout.h"
#include "vcl/LayoutValue.h"
#include "vcl/ProgramRun.h"
#include "vcl/graphics/ImageReaders.h"
#include "win/Resources.h"
#include "win/Session.h"

// Builds forms from their layouts, opens the one game window when it is first needed, and runs the
// message loop until the program is asked to end. CreateForm hands each constructed form to
// FormConstructed, which loads the layout, calls the creation handler, opens the window and
// registers the form. Run then shows the main form and loops on terminated_, which Terminate sets
// through a posted call. Errors derived from std::exception are shown in a box, while Halt throws
// a type outside that family.
TApplication* Application = nullptr;

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    Visible = false;
    Color = clBtnFace;
}

TForm::~TForm() {
    // Done here and not left to a base destructor, which would run only after the TForm part of
    // the object is gone.
    DestroyComponents();
    vcl::ProgramRun::current().removeForm(this);
}

void TForm::Close() {
    TApplication& application = vcl::ProgramRun::current().application();
    if (application.MainForm() == this) {
        // No close query and no close handler: the close is granted, and closing the
        // main form asks the application to end. The form stays on screen until then.
        application.Terminate();
    } else {
        // Only records the answer; the form is neither hidden nor destroyed here.
        ModalResult = mrCancel;
    }
}

void TForm::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(this, key);
}

bool TForm::SetLayoutProperty(const std::string& name, const LayoutValue& value) {
    // Enumerations arrive as numbers, because the layout reader has already turned a name such as
    // wsMaximized into its value. ClientWidth and ClientHeight set the full size, as no frame is
    // added to them.
    if (name == "Caption")
        Caption = value.text();
    else if (name == "BorderStyle")
        BorderStyle = static_cast<TBorderStyle>(value.integer());
    else if (name == "WindowState")
        WindowState = static_cast<TWindowState>(value.integer());
    else if (name == "KeyPreview")
        value.boolean(); // the form holds the keyboard focus: it sees every key either way
    else if (name == "ClientWidth")
        Width = value.integer();
    else if (name == "ClientHeight")
        Height = value.integer();
    else if (name == "Icon")
        value.text(); // the window shows the program's icon
    else
        return TWinControl::SetLayoutProperty(name, value);
    return true;
}

bool TForm::SetLayoutEvent(const std::string& event, const LayoutHandler& handler) {
    // A known event with a handler of another type does not match either and goes on to the base
    // class.
    if (event == "OnKeyPress" && std::holds_alternative<TKeyPressEvent>(handler))
        OnKeyPress = std::get<TKeyPressEvent>(handler);
    else if (event == "OnCreate" && std::holds_alternative<TNotifyEvent>(handler))
        OnCreate = std::get<TNotifyEvent>(handler);
    else
        return TWinControl::SetLayoutEvent(event, handler);
    return true;
}

TApplication::TApplication(vcl::ProgramRun& run, ErrorBox showError)
    : TComponent(nullptr), run_(run), showError_(std::move(showError)) {}

TApplication::~TApplication() {
    // The final clean-up: every component the application owns goes, the main form
    // with all of its components first among them.
    DestroyComponents();
}

backend::Backend& TApplication::Backend() {
    return run_.backend();
}

vcl::Screen& TApplication::Screen() {
    return run_.screen();
}

vcl::MessageLoop& TApplication::Loop() {
    return run_.loop();
}

void TApplication::Initialize() {}

void TApplication::SetTitle(const std::string& title) {
    title_ = title;
    // Before the window is open the title is only kept; EnsureWindow passes it on when opening.
    if (windowOpen_) run_.backend().setTitle(title);
}

void TApplication::FormConstructed(TForm& form) {
    std::string name = form.LayoutName();
    if (!name.empty()) {
        const win::Resource* layout = win::findResource("LAYOUT", name);
        if (!layout) throw EResourceError("Resource " + name + " not found");
        LayoutBindings bindings;
        form.BindLayout(bindings);
        LoadLayout(form,
                   {reinterpret_cast<const char*>(layout->bytes.data()), layout->bytes.size()},
                   bindings);
    }
    if (form.OnCreate) {
        try {
            // A failing handler is reported and the form still counts as created. ProgramHalt is
            // not a std::exception, so it passes this guard to CreateForm, which destroys the form
            // and rethrows.
            form.OnCreate(&form);
        } catch (const std::exception& error) {
            HandleException(error);
        }
    }
    // This may throw, and CreateForm then destroys the form, so mainForm_ is set only afterwards
    // and cannot be left pointing at a dead form. The first form to get this far becomes the main
    // form.
    EnsureWindow();
    if (!mainForm_) mainForm_ = &form;
    run_.addForm(&form);
}

namespace {
backend::IconImage programIcon() {
    backend::IconImage icon;
    const win::Resource* r = win::findResource("ICON", "MAINICON");
    if (!r) return icon;
    vcl::IconPicture picture = vcl::readIco(r->bytes);
    icon.width = picture.bitmap.width;
    icon.height = picture.bitmap.height;
    icon.pixels.resize(picture.bitmap.pixels.size());
    // Puts the separate alpha value into the top byte: colour 0x3399FF with alpha 0x80 gives
    // 0x803399FF.
    for (size_t i = 0; i < icon.pixels.size(); ++i)
        icon.pixels[i] = picture.bitmap.pixels[i] | (uint32_t{picture.alpha[i]} << 24);
    return icon;
}
} // namespace

void TApplication::EnsureWindow() {
    if (windowOpen_) return;
    backend::IconImage icon;
    try {
        icon = programIcon();
    } catch (const vcl::PictureError& error) {
        throw EResourceError(std::string("Icon image is not valid: ") + error.what());
    }
    const backend::Result<void> opened =
        run_.backend().openWindow({title_, base::kProgramName, icon.width ? &icon : nullptr});
    // windowOpen_ is still false on failure, so a later call tries to open the window again.
    if (!opened) throw Exception("Cannot open the game window: " + opened.failure().text);
    windowOpen_ = true;
    run_.screenResized();
}

void TApplication::ShowWindow() {
    EnsureWindow();
    if (windowShown_) return;
    windowShown_ = true;
    run_.backend().showWindow();
    run_.invalidateAll();
}

void TApplication::ScreenResized() {
    run_.screenResized();
    // Other window states keep their bounds when the screen changes.
    if (mainForm_ && mainForm_->WindowState == wsMaximized)
        mainForm_->SetBounds(0, 0, run_.screenWidth(), run_.screenHeight());
}

void TApplication::Run() {
    if (mainForm_) {
        // A maximized borderless window fills the whole screen of its monitor.
        if (mainForm_->WindowState == wsMaximized)
            mainForm_->SetBounds(0, 0, run_.screenWidth(), run_.screenHeight());
        mainForm_->Visible = true;
    }
    ShowWindow();
    run_.updatePointer();
    run_.runLoop([this] { return terminated_; });
}

void TApplication::Terminate() {
    // The session is marked at once, but terminated_ turns true only when the posted call runs, so
    // the handler that asked for the end can finish first.
    run_.session().markEnding();
    run_.post(nullptr, [this] { terminated_ = true; });
}

void TApplication::HandleException(const std::exception& error) {
    // EAbort ends a handler silently, without a box.
    if (dynamic_cast<const EAbort*>(&error)) return;
    ShowException(error);
}

void TApplication::ShowException(const std::exception& error) {
    showError_(title_, vcl::AddFullStop(error.what()));
}

[[noreturn]] void Halt(int exitCode) {
    throw ProgramHalt{exitCode};
}
