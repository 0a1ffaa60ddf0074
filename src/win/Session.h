// One run of a program as the system calls see it: the machine they reach, where their
// posted messages go, the table of open media devices, the file the last open looked
// for, and whether the program is on its way out. The component layer's runtime
// (vcl::Runtime) makes one for each run of the program; a test of this layer alone makes
// one of its own. There is one at a time, and a new one starts from nothing.
#pragma once

#include "backend/Backend.h"
#include "win/MciFile.h"
#include "win/Messages.h"

#include <optional>
#include <string>
#include <vector>

namespace win {

// An open media device: it holds one tune of the machine's music voice.
struct MciDevice {
    MCIDEVICEID id = 0;
    int music = 0; // the machine's handle of the tune
    DWORD type = MCI_DEVTYPE_DIGITAL_VIDEO;
    std::string alias;
    bool playing = false;
    HWND notifyWindow = 0; // where the running play's notice goes; 0: none asked
};

class Session {
  public:
    // The run begins on this machine: no media device is open, the program is not
    // ending, and posted messages go to `poster`.
    Session(backend::Backend& machine, MessagePoster poster);
    // The run ends: the system calls reach no machine until the next one.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The run of the program that runs, or null between runs. A system call made with
    // none fails the way it fails on a machine without the device it needs.
    static Session* current() { return current_; }

    backend::Backend& machine() { return machine_; }

    // Once the program has been asked to end (its main window closed, by the desktop or
    // by the game), it changes nothing that would outlast it: the display mode stays.
    void markEnding() { ending_ = true; }
    bool ending() const { return ending_; }

    // Hands a message to the component layer's loop; false when nothing takes them.
    bool post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;

    std::vector<MciDevice>& mciDevices() { return mciDevices_; }
    MciDevice* findMciDevice(MCIDEVICEID id);
    // Device ids count from 1 in each run.
    MCIDEVICEID takeMciDeviceId() { return nextMciDeviceId_++; }

    // The file the last open of a device looked for, which the texts of the file errors
    // name; null before any.
    const TuneLookup* lastTuneLookup() const {
        return lastTuneLookup_ ? &*lastTuneLookup_ : nullptr;
    }
    void setLastTuneLookup(TuneLookup lookup) { lastTuneLookup_ = std::move(lookup); }

  private:
    backend::Backend& machine_;
    MessagePoster poster_;
    bool ending_ = false;
    std::vector<MciDevice> mciDevices_;
    MCIDEVICEID nextMciDeviceId_ = 1;
    std::optional<TuneLookup> lastTuneLookup_;
    static inline Session* current_ = nullptr;
};

} // namespace win
