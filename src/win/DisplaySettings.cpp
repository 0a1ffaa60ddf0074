// Display modes through the backend.
#include "win/DisplaySettings.h"

#include "win/Machine.h"

#include <cstring>

namespace {
void describe(const backend::DisplayMode& m, DEVMODEA* mode) {
    mode->dmBitsPerPel = static_cast<uint32_t>(m.bitsPerPixel);
    mode->dmPelsWidth = static_cast<uint32_t>(m.width);
    mode->dmPelsHeight = static_cast<uint32_t>(m.height);
    mode->dmDisplayFlags = m.flags;
    mode->dmDisplayFrequency = static_cast<uint32_t>(m.refreshHz);
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
}
} // namespace

int EnumDisplaySettingsA(const char* deviceName, uint32_t modeNumber, DEVMODEA* mode) {
    if (!mode || deviceName || !win::hasMachine()) return 0;
    std::optional<backend::DisplayMode> found;
    if (modeNumber == ENUM_CURRENT_SETTINGS) {
        found = win::machine().currentDisplayMode();
    } else {
        std::vector<backend::DisplayMode> modes = win::machine().displayModes();
        if (modeNumber < modes.size()) found = modes[modeNumber];
    }
    if (!found) return 0;
    describe(*found, mode);
    return 1;
}

int32_t ChangeDisplaySettingsA(DEVMODEA* mode, uint32_t flags) {
    (void)flags;
    if (!mode || !win::hasMachine()) return DISP_CHANGE_BADPARAM;
    if ((mode->dmFields & (DM_PELSWIDTH | DM_PELSHEIGHT)) != (DM_PELSWIDTH | DM_PELSHEIGHT))
        return DISP_CHANGE_BADPARAM;
    bool changed = win::machine().changeDisplayMode(static_cast<int>(mode->dmPelsWidth),
                                                    static_cast<int>(mode->dmPelsHeight));
    return changed ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_BADMODE;
}
