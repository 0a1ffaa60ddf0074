// The lockstep driver of the program for tests.
#include "support/headless/GameDriver.h"

#include "Palumek.h"
#include "vcl/Forms.h"
#include "vcl/Screen.h"

#include <stdexcept>

namespace harness {

// Passes control back and forth between the test's thread and the program's thread. A call for
// input or time queues an event, clears parked_ and blocks on changed_; the program handles the
// event and parks again from the backend's idle hook, which wakes the test. start() has to come
// before these calls, because it makes the thread that answers them. A program that returns sets
// finished_ instead of parking, and this too ends the test's wait.
GameDriver::GameDriver(int screenWidth, int screenHeight, Program program)
    : backend_(screenWidth, screenHeight),
      program_(program ? std::move(program) : Program(Palumek)) {
    // Grants no time yet, so the program parks at its first wait and time passes only as advance()
    // allows it.
    backend_.setTimeLimit(0);
    backend_.setIdleHook([this](std::optional<int64_t>) { parkGame(); });
}

GameDriver::~GameDriver() {
    // Without a start() there is no thread, and join() on an empty one would throw.
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
}

void GameDriver::start() {
    std::unique_lock lock(mutex_);
    thread_ = std::thread([this] {
        int code = program_(backend_);
        std::lock_guard lock(mutex_);
        exitCode_ = code;
        finished_ = true;
        changed_.notify_all();
    });
    // Waiting gives up the mutex held since before the thread was made. A program that ends
    // without ever being idle is covered by finished_.
    changed_.wait(lock, [this] { return parked_ || finished_; });
}

void GameDriver::parkGame() {
    std::unique_lock lock(mutex_);
    parked_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !parked_ || stopping_; });
    // A test that ends with the program still running takes it down the way Halt does.
    if (stopping_) throw ProgramHalt{-1};
}

void GameDriver::resumeAndWait() {
    std::unique_lock lock(mutex_);
    if (finished_) return;
    // Cleared before the wait below, whose condition would otherwise still hold from the last park
    // and return before the program had run.
    parked_ = false;
    changed_.notify_all();
    changed_.wait(lock, [this] { return parked_ || finished_; });
}

void GameDriver::advance(int64_t us) {
    if (finished_) return;
    // The limit is absolute, so the new time is added to the clock as it stands.
    backend_.setTimeLimit(backend_.nowUs() + us);
    // The test may have changed the program's state while it was parked in a wait:
    // wake it, so that it looks again at what there is to paint or to time.
    backend::Event wake;
    wake.kind = backend::Event::Kind::Wake;
    backend_.push(wake);
    resumeAndWait();
}

bool GameDriver::runUntil(const std::function<bool()>& until, int maxTicks) {
    for (int i = 0; i < maxTicks; ++i) {
        if (until()) return true;
        if (finished_) return false;
        advance(kTickUs);
    }
    // The last tick may have brought the condition about, so it is asked once more; with maxTicks
    // 0 this is the only look.
    return until();
}

void GameDriver::send(const backend::Event& event) {
    if (finished_) throw std::logic_error("the program has ended");
    backend_.push(event);
    resumeAndWait();
}

void GameDriver::moveMouse(int x, int y) {
    backend::Event e;
    e.kind = backend::Event::Kind::MouseMove;
    e.x = x;
    e.y = y;
    send(e);
}

void GameDriver::press(int x, int y, backend::MouseButton button) {
    mouseButton(backend::Event::Kind::MouseDown, x, y, button);
}

void GameDriver::release(int x, int y, backend::MouseButton button) {
    mouseButton(backend::Event::Kind::MouseUp, x, y, button);
}

void GameDriver::mouseButton(backend::Event::Kind kind, int x, int y, backend::MouseButton button) {
    backend::Event e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    send(e);
}

void GameDriver::click(int x, int y) {
    press(x, y);
    // The press alone may end the program, and send() throws once it has ended.
    if (!finished_) release(x, y);
}

// A typed character: Esc and Enter come as keys, everything else as text, as from a
// real keyboard.
void GameDriver::type(char c, uint32_t modifiers) {
    if (c == 27) return key(backend::Key::Escape, modifiers);
    if (c == 13) return key(backend::Key::Enter, modifiers);
    backend::Event e;
    e.kind = backend::Event::Kind::Text;
    e.codepoint = static_cast<unsigned char>(c);
    e.modifiers = modifiers;
    send(e);
}

void GameDriver::key(backend::Key k, uint32_t modifiers) {
    backend::Event e;
    e.kind = backend::Event::Kind::KeyDown;
    e.key = k;
    e.modifiers = modifiers;
    send(e);
}

void GameDriver::closeWindow() {
    backend::Event e;
    e.kind = backend::Event::Kind::CloseRequest;
    send(e);
}

// Also null when the top box is of another kind than TMessageForm.
TMessageForm* GameDriver::box() const {
    if (finished_ || !Application) return nullptr;
    return dynamic_cast<TMessageForm*>(Application->Screen().TopBox());
}

void GameDriver::clickButton(const std::string& caption) {
    TMessageForm* open = box();
    if (!open) throw std::logic_error("no box is open");
    for (size_t i = 0; i < open->Buttons().size(); ++i) {
        if (open->Buttons()[i].caption != caption) continue;
        TRect r = open->ButtonRect(static_cast<int>(i));
        // Aims at the middle of the button: x 100 and width 75 give 137.
        return click(r.x + r.w / 2, r.y + r.h / 2);
    }
    throw std::logic_error("the box has no button " + caption);
}

} // namespace harness
