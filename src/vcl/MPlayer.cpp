// The media player over the media control interface.
#include "vcl/MPlayer.h"

#include "vcl/LayoutValue.h"
#include "win/Mci.h"

namespace {

// The type names that MCI_OPEN_TYPE gives for a DeviceType other than dtAutoSelect.
const char* deviceTypeName(TMPDeviceTypes type) {
    static const char* const kNames[] = {
        "",        "AVIVideo", "CDAudio",   "DAT", "DigitalVideo", "MMMovie",  "Other",
        "Overlay", "Scanner",  "Sequencer", "VCR", "Videodisc",    "WaveAudio"};
    return kNames[type];
}

} // namespace

TMediaPlayer::TMediaPlayer(TComponent* owner) : TWinControl(owner) {}

TMediaPlayer::~TMediaPlayer() {
    Close();
}

void TMediaPlayer::Close() {
    if (!open_) return;
    MCI_GENERIC_PARMS parms{Handle()};
    error_ = mciSendCommandA(deviceId_, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
    if (error_ == 0) {
        open_ = false;
        deviceId_ = 0;
    }
}

void TMediaPlayer::Open() {
    // A device whose close failed before gets one more try; the file is opened anyway.
    Close();
    open_ = false;
    deviceId_ = 0;
    MCI_OPEN_PARMSA parms{};
    parms.dwCallback = Handle();
    DWORD flags = MCI_WAIT;
    if (DeviceType != dtAutoSelect) {
        flags |= MCI_OPEN_TYPE;
        parms.lpstrDeviceType = deviceTypeName(DeviceType);
    }
    if (!FileName.empty()) {
        flags |= MCI_OPEN_ELEMENT;
        parms.lpstrElementName = FileName.c_str();
    }
    if (Shareable) flags |= MCI_OPEN_SHAREABLE;
    check(mciSendCommandA(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&parms)));
    open_ = true;
    deviceId_ = parms.wDeviceID;
    queryDevice();
}

void TMediaPlayer::Play() {
    if (!open_) throw EMCIDeviceError("No MCI device open");
    if (AutoRewind && atEnd()) {
        MCI_SEEK_PARMS seek{Handle(), 0};
        error_ = mciSendCommandA(deviceId_, MCI_SEEK, MCI_WAIT | MCI_SEEK_TO_START,
                                 reinterpret_cast<DWORD_PTR>(&seek));
    }
    MCI_PLAY_PARMS parms{Handle(), 0, 0};
    error_ = mciSendCommandA(deviceId_, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&parms));
}

void TMediaPlayer::check(uint32_t code) {
    error_ = code;
    if (code == 0) return;
    char text[4096];
    if (!mciGetErrorStringA(code, text, sizeof text)) throw EMCIDeviceError("Unknown error code");
    throw EMCIDeviceError(text);
}

// The settings of the button bar and the display, which stays hidden; a query that
// fails leaves only its code behind.
void TMediaPlayer::queryDevice() {
    MCI_STATUS_PARMS mode{Handle(), 0, MCI_STATUS_MODE, 0};
    error_ = mciSendCommandA(deviceId_, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM,
                             reinterpret_cast<DWORD_PTR>(&mode));
    // The button bar would enable its buttons from these answers; hidden, it reads none.
    askCapability(MCI_GETDEVCAPS_CAN_PLAY);
    askCapability(MCI_GETDEVCAPS_HAS_VIDEO);
    MCI_DGV_RECT_PARMS where{Handle(), {}};
    error_ = mciSendCommandA(deviceId_, MCI_WHERE, MCI_WAIT | MCI_DGV_WHERE_SOURCE,
                             reinterpret_cast<DWORD_PTR>(&where));
}

void TMediaPlayer::askCapability(uint32_t item) {
    MCI_GETDEVCAPS_PARMS parms{Handle(), 0, item};
    error_ = mciSendCommandA(deviceId_, MCI_GETDEVCAPS, MCI_WAIT | MCI_GETDEVCAPS_ITEM,
                             reinterpret_cast<DWORD_PTR>(&parms));
}

// True when the position could be read, the length too, and the two are equal.
bool TMediaPlayer::atEnd() {
    MCI_STATUS_PARMS position{Handle(), 0, MCI_STATUS_POSITION, 0};
    error_ = mciSendCommandA(deviceId_, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM,
                             reinterpret_cast<DWORD_PTR>(&position));
    if (error_ != 0) return false;
    MCI_STATUS_PARMS length{Handle(), 0, MCI_STATUS_LENGTH, 0};
    error_ = mciSendCommandA(deviceId_, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM,
                             reinterpret_cast<DWORD_PTR>(&length));
    return error_ == 0 && position.dwReturn == length.dwReturn;
}

void TMediaPlayer::WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message != MM_MCINOTIFY) return TWinControl::WndProc(message, wParam, lParam);
    notifyValue_ = wParam;
    if (OnNotify) OnNotify(this);
}

bool TMediaPlayer::SetLayoutProperty(const std::string& name, const LayoutValue& value) {
    if (name == "FileName")
        FileName = value.text();
    else if (name == "AutoOpen")
        AutoOpen = value.boolean();
    else if (name == "AutoRewind")
        AutoRewind = value.boolean();
    else if (name == "AutoEnable")
        value.boolean(); // it enables the buttons of a bar that is never shown
    else if (name == "Shareable")
        Shareable = value.boolean();
    else
        return TWinControl::SetLayoutProperty(name, value);
    return true;
}

void TMediaPlayer::Loaded() {
    TWinControl::Loaded();
    if (AutoOpen) Open();
}
