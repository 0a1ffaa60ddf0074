// Posting messages to the component layer's windows.
#include "win/Messages.h"

#include "win/SessionParts.h"

namespace {
win::MessagePoster& poster() {
    static win::MessagePoster p;
    return p;
}
} // namespace

void win::session::setMessagePoster(MessagePoster p) {
    poster() = std::move(p);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!poster() || window == 0) return 0;
    poster()(window, message, wParam, lParam);
    return 1;
}

// There is one module: the program itself, whose handle is never 0.
HINSTANCE GetModuleHandleA(const char* name) {
    return name ? 0 : 0x400000;
}
