// The media player: a hidden control that drives a device of the media control
// interface (mciSendCommandA) to play a file such as a tune.
#pragma once

#include "vcl/Controls.h"
#include "vcl/SysUtils.h"

#include <cstdint>
#include <string>

class EMCIDeviceError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EMCIDeviceError"; }
};

enum TMPDeviceTypes { dtAutoSelect, dtAVIVideo, dtCDAudio, dtDAT, dtDigitalVideo, dtMMMovie,
                      dtOther, dtOverlay, dtScanner, dtSequencer, dtVCR, dtVideodisc, dtWaveAudio };

class TMediaPlayer : public TWinControl {
public:
    explicit TMediaPlayer(TComponent* owner);
    ~TMediaPlayer() override; // closes an open device, which stops what it plays

    std::string FileName;
    TMPDeviceTypes DeviceType = dtAutoSelect;
    bool AutoOpen = false;
    bool AutoRewind = true;
    bool AutoEnable = true;
    bool Shareable = false;

    // Closes the open device, if any (waits).
    void Close();
    // Opens FileName on the device its extension picks (waits). Throws EMCIDeviceError.
    void Open();
    // Plays from the current position, rewinding first at the end (returns at once).
    // Throws EMCIDeviceError when no device is open.
    void Play();

    bool IsOpen() const { return open_; }
    uint32_t DeviceID() const { return deviceId_; }
    uint32_t Error() const { return error_; }

    bool SetLayoutProperty(const std::string& name, const LayoutValue& value) override;
    void WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    void check(uint32_t code); // stores the code; throws EMCIDeviceError unless 0
    bool open_ = false;
    uint32_t deviceId_ = 0;
    uint32_t error_ = 0;
};
