// Display modes through the backend.
#include "win/DisplaySettings.h"

#include "win/Session.h"
#include "win/TestHooks.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Overwrites the five display settings and replaces dmFields whole, so marks the caller had set
// there are lost; the record's other members keep their contents.
void describe(const backend::DisplayMode& m, DEVMODEA* mode) {
    mode->dmBitsPerPel = static_cast<uint32_t>(m.bitsPerPixel);
    mode->dmPelsWidth = static_cast<uint32_t>(m.width);
    mode->dmPelsHeight = static_cast<uint32_t>(m.height);
    mode->dmDisplayFlags = m.flags;
    mode->dmDisplayFrequency = static_cast<uint32_t>(m.refreshHz);
    mode->dmFields =
        DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
}

// True when a listed mode of this size has every other setting the record marks.
bool offered(backend::Backend& machine, const DEVMODEA& mode, int width, int height) {
    // One listed mode has to satisfy all the marked settings together. With 640x480 listed at 16
    // bits and 60 Hz and again at 32 bits and 75 Hz, a request for 16 bits at 75 Hz finds nothing.
    for (const backend::DisplayMode& m : machine.displayModes()) {
        if (m.width != width || m.height != height) continue;
        if ((mode.dmFields & DM_BITSPERPEL) && mode.dmBitsPerPel != uint32_t(m.bitsPerPixel))
            continue;
        if ((mode.dmFields & DM_DISPLAYFREQUENCY) &&
            mode.dmDisplayFrequency != uint32_t(m.refreshHz))
            continue;
        if ((mode.dmFields & DM_DISPLAYFLAGS) && mode.dmDisplayFlags != m.flags) continue;
        return true;
    }
    return false;
}

} // namespace

int EnumDisplaySettingsA(const char* deviceName, uint32_t modeNumber, DEVMODEA* mode) {
    win::Session* session = win::Session::current();
    if (!mode || deviceName || !session) return 0;
    std::optional<backend::DisplayMode> found;
    if (modeNumber == ENUM_CURRENT_SETTINGS) {
        found = session->machine().currentDisplayMode();
    } else {
        std::vector<backend::DisplayMode> modes = session->machine().displayModes();
        // Numbers count from 0, so a caller can step upwards until the call returns 0: past the
        // end `found` stays empty and the record is not touched.
        if (modeNumber < modes.size()) found = modes[modeNumber];
    }
    if (!found) return 0;
    describe(*found, mode);
    return 1;
}

int32_t ChangeDisplaySettingsA(DEVMODEA* mode, uint32_t flags) {
    // Runs ahead of the checks below, so the watcher also sees requests that are then refused; a
    // null record is not reported.
    if (const auto& watcher = win::TestHooks::installed().displayChangeWatcher; mode && watcher)
        watcher(*mode, flags);
    if (flags != 0) return DISP_CHANGE_BADFLAGS;
    win::Session* session = win::Session::current();
    if (!mode || !session) return DISP_CHANGE_BADPARAM;
    // A program on its way out (the desktop's close came while a box was open, say)
    // leaves the display as the player had it.
    if (session->ending()) return DISP_CHANGE_FAILED;
    backend::Backend& machine = session->machine();
    std::optional<backend::DisplayMode> current = machine.currentDisplayMode();
    bool sized = (mode->dmFields & DM_PELSWIDTH) && (mode->dmFields & DM_PELSHEIGHT);
    // Keeps the fallbacks below from reading an empty `current`: without a mode in use, both sides
    // must be marked. With 640x480 in use and only a width of 800 marked, the request becomes
    // 800x480.
    if (!current && !sized) return DISP_CHANGE_FAILED;
    int width =
        mode->dmFields & DM_PELSWIDTH ? static_cast<int>(mode->dmPelsWidth) : current->width;
    int height =
        mode->dmFields & DM_PELSHEIGHT ? static_cast<int>(mode->dmPelsHeight) : current->height;
    constexpr uint32_t kOthers = DM_BITSPERPEL | DM_DISPLAYFREQUENCY | DM_DISPLAYFLAGS;
    // When none of these is marked the list is not consulted, and the backend alone accepts or
    // refuses the size.
    if ((mode->dmFields & kOthers) && !offered(machine, *mode, width, height))
        return DISP_CHANGE_BADMODE;
    return machine.changeDisplayMode(width, height) ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_BADMODE;
}

namespace win {

void watchDisplayChanges(DisplayChangeWatcher watcher) {
    // There is one slot, so a new watcher replaces the one before it.
    TestHooks::installed().displayChangeWatcher = std::move(watcher);
}

} // namespace win
