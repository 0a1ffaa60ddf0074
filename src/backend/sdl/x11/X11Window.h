// The things done to SDL's X11 window directly, where SDL offers no call for them.
#pragma once

#include "backend/Backend.h"

#include <chrono>
#include <string>

struct SDL_Window;
struct _XDisplay;

namespace backend {

// SDL's X connection and X window for the window; false when it is no X11 window.
bool x11WindowOf(SDL_Window* window, _XDisplay*& display, unsigned long& xwindow);

// Sets WM_CLASS (instance and class name). SDL reads its own setting for it once, when
// the video starts, so a class chosen later is set here, before the window is mapped.
// Does nothing when the window is not an X11 window.
void setX11WindowClass(SDL_Window* window, const std::string& name);

// Moves and resizes the window on the X server; SDL learns the new size from the
// server's reply and reports it as a size change. False when it is no X11 window.
bool moveResizeX11Window(SDL_Window* window, const Rect& area);

// Maps the window and waits until the server has it mapped, asking again now and then:
// a window manager that is still starting can lose the first request, and SDL's own
// show then waits for ever. False when it is no X11 window or it stayed unmapped.
bool mapX11Window(SDL_Window* window, std::chrono::milliseconds limit);

// Marks the window, before it is mapped, as one the window manager shows full screen
// from the start. SDL's own request waits up to 100 ms for the window manager to answer
// once the window is shown (all of it when none runs or nothing changes, as for a window
// made at the monitor's size). False when it is no X11 window.
bool setX11FullscreenState(SDL_Window* window);

// Installs the window's own colour map where nobody else would: on a screen with no
// window manager (which installs the map of the window it focuses), for a window whose
// visual is not the screen's default one, such as the direct-colour visual SDL chooses
// on an 8-bit screen. Without it the screen shows the window's pixels through its
// default map, almost black. False when nothing was installed.
bool installX11Colormap(SDL_Window* window);

// Keeps the program alive through an X error about a window that is already gone (a
// request in flight as the window closes): Xlib's own handler would end the process.
// Every other error goes on to the handler that was there before.
void tolerateGoneWindows();

// Destroys the window and, on X11, waits for the server's answers to what was sent
// for it, so that an error about it arrives while tolerateGoneWindows' handler stands
// (SDL puts Xlib's own handler back when its video stops).
void destroyWindowAndSettle(SDL_Window* window);

} // namespace backend
