// Display settings of the system: the modes of the display and a change of mode.
#pragma once

#include <cstdint>

// The display-mode record: the fields a mode has and the ones a request sets.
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
};

constexpr uint32_t DM_BITSPERPEL = 0x00040000;
constexpr uint32_t DM_PELSWIDTH = 0x00080000;
constexpr uint32_t DM_PELSHEIGHT = 0x00100000;
constexpr uint32_t DM_DISPLAYFLAGS = 0x00200000;
constexpr uint32_t DM_DISPLAYFREQUENCY = 0x00400000;
constexpr uint32_t ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;

constexpr int32_t DISP_CHANGE_SUCCESSFUL = 0;
constexpr int32_t DISP_CHANGE_FAILED = -1;
constexpr int32_t DISP_CHANGE_BADMODE = -2;
constexpr int32_t DISP_CHANGE_BADPARAM = -5;

// Fills `mode` with mode number `modeNumber` of the display's list, or with the mode in
// use for ENUM_CURRENT_SETTINGS. Only the current display (no device name) is known.
int EnumDisplaySettingsA(const char* deviceName, uint32_t modeNumber, DEVMODEA* mode);
// Changes the current display to the width and height the record marks as set (the
// other fields are kept where the display can). flags 0: at once, not saved.
int32_t ChangeDisplaySettingsA(DEVMODEA* mode, uint32_t flags);
