// Window handles and posted messages: how the system calls of this layer (the media
// control's end-of-play notice, for one) reach a window of the component layer.
#pragma once

#include <cstdint>
#include <functional>

using HWND = uintptr_t; // 0: no window
using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using DWORD = uint32_t;
using HINSTANCE = uintptr_t;
using BOOL = int;

namespace win {

// The component layer delivers posted messages through its message loop; the run's
// win::Session holds the poster.
using MessagePoster = std::function<void(HWND, UINT, WPARAM, LPARAM)>;

} // namespace win

// Queues a message for a window; it is handled by the message loop, in order.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The running program's own module (its resources).
HINSTANCE GetModuleHandleA(const char* name);
