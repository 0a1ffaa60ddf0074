// Display settings of the system: the modes of the display and a change of mode.
#pragma once

#include <cstdint>
#include <functional>

// The display-mode record, field for field as the system declares it (156 bytes). Of
// the union after dmFields only the display's half is written out; the printer's half
// (orientation, paper size ...) takes the same 16 bytes.
struct DEVMODEA {
    char dmDeviceName[32];
    uint16_t dmSpecVersion;
    uint16_t dmDriverVersion;
    uint16_t dmSize;
    uint16_t dmDriverExtra;
    uint32_t dmFields;
    int32_t dmPositionX, dmPositionY;
    uint32_t dmDisplayOrientation;
    uint32_t dmDisplayFixedOutput;
    int16_t dmColor, dmDuplex, dmYResolution, dmTTOption, dmCollate;
    char dmFormName[32];
    uint16_t dmLogPixels;
    uint32_t dmBitsPerPel;
    uint32_t dmPelsWidth;
    uint32_t dmPelsHeight;
    uint32_t dmDisplayFlags;
    uint32_t dmDisplayFrequency;
    uint32_t dmICMMethod, dmICMIntent, dmMediaType, dmDitherType;
    uint32_t dmReserved1, dmReserved2;
    uint32_t dmPanningWidth, dmPanningHeight;
};
static_assert(sizeof(DEVMODEA) == 156);

// Which fields of the record are set (dmFields).
constexpr uint32_t DM_BITSPERPEL = 0x00040000;
constexpr uint32_t DM_PELSWIDTH = 0x00080000;
constexpr uint32_t DM_PELSHEIGHT = 0x00100000;
constexpr uint32_t DM_DISPLAYFLAGS = 0x00200000;
constexpr uint32_t DM_DISPLAYFREQUENCY = 0x00400000;

// The mode number that stands for the mode in use.
constexpr uint32_t ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;

// Results of ChangeDisplaySettingsA.
constexpr int32_t DISP_CHANGE_SUCCESSFUL = 0;
constexpr int32_t DISP_CHANGE_FAILED = -1;
constexpr int32_t DISP_CHANGE_BADMODE = -2;
constexpr int32_t DISP_CHANGE_BADFLAGS = -4;
constexpr int32_t DISP_CHANGE_BADPARAM = -5;

// Fills `mode` with mode number `modeNumber` of the display's list, or with the mode in
// use for ENUM_CURRENT_SETTINGS; nonzero on success. A number past the end of the list
// leaves the record as it was. Only the current display (no device name) is known.
int EnumDisplaySettingsA(const char* deviceName, uint32_t modeNumber, DEVMODEA* mode);

// Changes the current display to the mode the record describes: the width and height
// where dmFields marks them, the mode in use's where it does not. A bit depth, refresh
// rate or display flags marked as set must be those of a listed mode of that size.
// Only flags 0 (at once, not saved) are known.
int32_t ChangeDisplaySettingsA(DEVMODEA* mode, uint32_t flags);

namespace win {

// Tests watch the records handed to ChangeDisplaySettingsA, before they are acted on;
// an empty watcher stops watching.
using DisplayChangeWatcher = std::function<void(const DEVMODEA& mode, uint32_t flags)>;
void watchDisplayChanges(DisplayChangeWatcher watcher);

} // namespace win
