// Posting messages to the component layer's windows.
#include "win/Messages.h"

#include "win/Session.h"

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const win::Session* session = win::Session::current();
    return session && session->post(window, message, wParam, lParam) ? 1 : 0;
}

// There is one module: the program itself, whose handle is never 0.
HINSTANCE GetModuleHandleA(const char* name) {
    return name ? 0 : 0x400000;
}
