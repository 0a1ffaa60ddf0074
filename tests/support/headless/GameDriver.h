// Runs the real program on the headless backend, on a thread of its own, in lockstep
// with the test: the program runs only while the test waits for it, and stops (parks)
// whenever it would wait for time the test has not yet allowed or for input. While it
// is parked the test reads its state and pixels and queues input.
#pragma once

#include "backend/headless/HeadlessBackend.h"
#include "vcl/MessageForm.h"
#include "vcl/MessageLoop.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace harness {

class GameDriver {
  public:
    static constexpr int64_t kTickUs = vcl::kTimerResolutionUs;

    using Program = std::function<int(backend::Backend&)>;
    // Runs the game; a test of the layer alone passes a program of its own.
    explicit GameDriver(int screenWidth = 800, int screenHeight = 600, Program program = {});
    ~GameDriver();

    backend::HeadlessBackend& backend() { return backend_; }

    // Starts the program and waits until it is first idle (the window shown, painted).
    void start();
    // Lets the program run until the clock has moved on by this much.
    void advance(int64_t us);
    void ticks(int count) { advance(count * kTickUs); }
    // Runs whole timer periods until `until` holds or `maxTicks` went by; true if it held.
    bool runUntil(const std::function<bool()>& until, int maxTicks);

    // Input, each handled before the call returns.
    void moveMouse(int x, int y);
    void press(int x, int y, backend::MouseButton button = backend::MouseButton::Left);
    void release(int x, int y, backend::MouseButton button = backend::MouseButton::Left);
    void click(int x, int y);
    // A typed character, with the modifiers held for it (backend::ModAlt ...).
    void type(char c, uint32_t modifiers = 0);
    void key(backend::Key key, uint32_t modifiers = 0);
    void closeWindow();

    // The box that is open, or null.
    TMessageForm* box() const;
    // Presses a button of the open box by clicking it (its caption, e.g. "&Yes").
    void clickButton(const std::string& caption);

    bool finished() const { return finished_; }
    int exitCode() const { return exitCode_; }
    uint32_t pixel(int x, int y) const { return backend_.screenPixel(x, y); }
    // Writes what the screen shows to a PPM file (for looking at a failure).
    void save(const std::string& path) const { backend_.writePpm(path); }

  private:
    void send(const backend::Event& event);
    void mouseButton(backend::Event::Kind kind, int x, int y, backend::MouseButton button);
    void resumeAndWait();
    void parkGame(); // the game thread's side

    backend::HeadlessBackend backend_;
    Program program_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool parked_ = false;
    bool stopping_ = false;
    bool finished_ = false;
    int exitCode_ = -1;
};

} // namespace harness
