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

enum TMPDeviceTypes {
    dtAutoSelect,
    dtAVIVideo,
    dtCDAudio,
    dtDAT,
    dtDigitalVideo,
    dtMMMovie,
    dtOther,
    dtOverlay,
    dtScanner,
    dtSequencer,
    dtVCR,
    dtVideodisc,
    dtWaveAudio
};

// Opening and closing wait for the device; playing does not, and the device tells the
// player's window when the play has ended (OnNotify, with NotifyValue).
class TMediaPlayer : public TWinControl {
  public:
    explicit TMediaPlayer(TComponent* owner);
    ~TMediaPlayer() override; // closes an open device, which stops what it plays

    std::string FileName;
    TMPDeviceTypes DeviceType = dtAutoSelect;
    bool AutoOpen = false;
    bool AutoRewind = true;
    bool Shareable = false;
    TNotifyEvent OnNotify;

    // Closes the open device, if any (waits). A failure is only stored in Error().
    void Close();
    // Closes what is open, then opens FileName on the device that DeviceType names or,
    // with dtAutoSelect, that the file's extension picks (waits). Throws EMCIDeviceError
    // with the platform's text of the error.
    void Open();
    // Plays from the current position, rewinding first when it stands at the end
    // (returns at once). Throws EMCIDeviceError when no device is open; a failure of
    // the play itself is only stored in Error().
    void Play();

    bool IsOpen() const { return open_; }
    uint32_t DeviceID() const { return deviceId_; }
    uint32_t Error() const { return error_; }
    // The last notice of the device: MCI_NOTIFY_SUCCESSFUL when a play ended by itself.
    uintptr_t NotifyValue() const { return notifyValue_; }

    bool SetLayoutProperty(const std::string& name, const LayoutValue& value) override;
    void Loaded() override;
    void WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  private:
    void check(uint32_t code); // stores the code; throws EMCIDeviceError unless 0
    void queryDevice();
    bool atEnd();
    void askCapability(uint32_t item);

    bool open_ = false;
    uint32_t deviceId_ = 0;
    uint32_t error_ = 0;
    uintptr_t notifyValue_ = 0;
};
