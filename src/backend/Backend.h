// The one interface between the component layer and the machine: a window with a
// software framebuffer, events, a clock, two audio voices and the display modes.
#pragma once

#include "backend/Result.h"
#include "base/Rect.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace backend {

using Rect = base::Rect;

// Pixels are 0x00RRGGBB; rows lie `pitch` pixels apart.
struct PixelBuffer {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// A picture handed to the window manager (the window icon), 0xAARRGGBB, rows packed.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// How the window looks to the desktop: its title, its class and its icon.
struct WindowLook {
    std::string title;
    std::string windowClass; // WM_CLASS on X11
    const IconImage* icon = nullptr;
};

enum class MouseButton : uint8_t { Left, Middle, Right };

// The keys the component layer gives a meaning of its own; typed characters come as
// Text events.
enum class Key : uint8_t { Other, Escape, Enter, Tab, Space, Left, Right, Up, Down, F4 };

// Modifiers held when a key went down. ModAlt is an Alt key acting as Alt; ModAltGr the
// key that chooses the third level of the layout (AltGr), even when it is a right Alt.
enum Modifier : uint32_t { ModShift = 1, ModCtrl = 2, ModAlt = 4, ModCaps = 8, ModAltGr = 16 };

struct Event {
    enum class Kind : uint8_t {
        MouseMove,     // x, y
        MouseDown,     // x, y, button
        MouseUp,       // x, y, button
        KeyDown,       // key, modifiers
        Text,          // codepoint: one typed character; modifiers held as its key went down
        CloseRequest,  // the desktop asks the window to close
        Resized,       // the window changed size: fetch the framebuffer again
        Exposed,       // the window's contents were lost: repaint all of it
        MusicFinished, // music: the handle whose playback ended
        Wake,          // nothing but a wake-up (for instance from another thread)
    };
    Kind kind = Kind::Wake;
    int x = 0;
    int y = 0;
    MouseButton button = MouseButton::Left;
    Key key = Key::Other;
    uint32_t modifiers = 0;
    uint32_t codepoint = 0;
    int music = 0;
};

// Sound samples for the effect voice: unsigned 8-bit or signed 16-bit little-endian.
struct Pcm {
    int sampleRate = 44100;
    int channels = 1;
    int bitsPerSample = 8;
    std::span<const uint8_t> samples;
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshHz = 0;
    uint32_t flags = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // The calls that can fail return a Result: the value, or a Failure with its kind
    // and a text that says what went wrong.

    // Window: borderless over the whole screen of its monitor, hidden until shown.
    virtual Result<void> openWindow(const WindowLook& look) = 0;
    virtual void showWindow() = 0;
    virtual void closeWindow() = 0;
    virtual void setTitle(const std::string& title) = 0;
    // The drawing surface; valid until the next Resized event.
    virtual PixelBuffer framebuffer() = 0;
    // Shows these rectangles of the framebuffer on screen.
    virtual void present(std::span<const Rect> rects) = 0;
    virtual void setPointerVisible(bool visible) = 0;

    // Events and time. waitEvent blocks until an event arrives (true) or the clock
    // reaches the deadline (false); without a deadline it waits for an event.
    virtual bool waitEvent(Event& out, std::optional<int64_t> deadlineUs) = 0;
    virtual int64_t nowUs() = 0;

    // The platform's timers are a limited resource: reserve one per running timer.
    virtual bool reserveTimer() = 0;
    virtual void releaseTimer() = 0;

    // Effect voice: plays these samples at once, cutting off whatever it played.
    virtual void playEffect(const Pcm& pcm) = 0;

    // Music voice. openMusic gives a handle above 0. It fails with NoDevice when the
    // machine has no audio device, else (BadFile, Failed) when the file cannot be played.
    virtual Result<int> openMusic(const std::string& path) = 0;
    virtual Result<void> playMusic(int music) = 0;
    virtual void closeMusic(int music) = 0; // stops it first when it plays
    virtual int64_t musicPositionMs(int music) = 0;
    virtual int64_t musicLengthMs(int music) = 0;
    virtual void rewindMusic(int music) = 0;

    // Display modes of the current screen, in the order the system lists them.
    virtual std::vector<DisplayMode> displayModes() = 0;
    virtual std::optional<DisplayMode> currentDisplayMode() = 0;
    // Asks for a mode of exactly this size; false when it is refused.
    virtual bool changeDisplayMode(int width, int height) = 0;
};

} // namespace backend
