// The media control interface: devices opened on a file and driven by command messages,
// here a single kind of device that plays a tune on the backend's music voice.
#pragma once

#include "win/Messages.h"

#include <cstdint>
#include <functional>
#include <string>

using MCIERROR = DWORD;
using MCIDEVICEID = UINT;
using DWORD_PTR = uintptr_t;

// Command messages.
constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_SEEK = 0x0807;
constexpr UINT MCI_GETDEVCAPS = 0x080B;
constexpr UINT MCI_STATUS = 0x0814;
constexpr UINT MCI_WHERE = 0x0843;

// Flags common to all commands.
constexpr DWORD MCI_NOTIFY = 0x00000001;
constexpr DWORD MCI_WAIT = 0x00000002;
constexpr DWORD MCI_FROM = 0x00000004;
constexpr DWORD MCI_TO = 0x00000008;

// MCI_OPEN flags.
constexpr DWORD MCI_OPEN_SHAREABLE = 0x00000100;
constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
constexpr DWORD MCI_OPEN_ALIAS = 0x00000400;
constexpr DWORD MCI_OPEN_ELEMENT_ID = 0x00000800;
constexpr DWORD MCI_OPEN_TYPE_ID = 0x00001000;
constexpr DWORD MCI_OPEN_TYPE = 0x00002000;

// MCI_SEEK flags.
constexpr DWORD MCI_SEEK_TO_START = 0x00000100;
constexpr DWORD MCI_SEEK_TO_END = 0x00000200;

// MCI_STATUS flag and items.
constexpr DWORD MCI_STATUS_ITEM = 0x00000100;
constexpr DWORD MCI_STATUS_LENGTH = 1;
constexpr DWORD MCI_STATUS_POSITION = 2;
constexpr DWORD MCI_STATUS_NUMBER_OF_TRACKS = 3;
constexpr DWORD MCI_STATUS_MODE = 4;
constexpr DWORD MCI_STATUS_MEDIA_PRESENT = 5;
constexpr DWORD MCI_STATUS_TIME_FORMAT = 6;
constexpr DWORD MCI_STATUS_READY = 7;

// Answers of MCI_STATUS_MODE and MCI_STATUS_TIME_FORMAT.
constexpr DWORD MCI_MODE_NOT_READY = 524;
constexpr DWORD MCI_MODE_STOP = 525;
constexpr DWORD MCI_MODE_PLAY = 526;
constexpr DWORD MCI_MODE_OPEN = 530;
constexpr DWORD MCI_FORMAT_MILLISECONDS = 0;

// MCI_GETDEVCAPS flag and items.
constexpr DWORD MCI_GETDEVCAPS_ITEM = 0x00000100;
constexpr DWORD MCI_GETDEVCAPS_CAN_RECORD = 1;
constexpr DWORD MCI_GETDEVCAPS_HAS_AUDIO = 2;
constexpr DWORD MCI_GETDEVCAPS_HAS_VIDEO = 3;
constexpr DWORD MCI_GETDEVCAPS_DEVICE_TYPE = 4;
constexpr DWORD MCI_GETDEVCAPS_USES_FILES = 5;
constexpr DWORD MCI_GETDEVCAPS_COMPOUND_DEVICE = 6;
constexpr DWORD MCI_GETDEVCAPS_CAN_EJECT = 7;
constexpr DWORD MCI_GETDEVCAPS_CAN_PLAY = 8;
constexpr DWORD MCI_GETDEVCAPS_CAN_SAVE = 9;

// Device types (the answer of MCI_GETDEVCAPS_DEVICE_TYPE).
constexpr DWORD MCI_DEVTYPE_DIGITAL_VIDEO = 520;
constexpr DWORD MCI_DEVTYPE_WAVEFORM_AUDIO = 522;

// MCI_WHERE flags of the video devices.
constexpr DWORD MCI_DGV_WHERE_SOURCE = 0x00020000;
constexpr DWORD MCI_DGV_WHERE_DESTINATION = 0x00040000;

// The notification a device posts to the callback window when a command that asked
// for it ends: wParam is one of the MCI_NOTIFY_ values, lParam the device.
constexpr UINT MM_MCINOTIFY = 0x03B9;
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

// The error codes this interface returns (mciGetErrorStringA has a text for each).
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_HARDWARE = 262;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
constexpr MCIERROR MCIERR_DRIVER = 278;
constexpr MCIERROR MCIERR_EXTENSION_NOT_FOUND = 281;
constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
constexpr MCIERROR MCIERR_FLAGS_NOT_COMPATIBLE = 284;
constexpr MCIERROR MCIERR_DUPLICATE_ALIAS = 289;
constexpr MCIERROR MCIERR_INVALID_FILE = 296;
constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = 297;
constexpr MCIERROR MCIERR_FILENAME_REQUIRED = 304;
constexpr MCIERROR MCIERR_FILE_READ = 348;

// The parameter records of the commands, as the caller fills them in.
struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback; // the window that receives MM_MCINOTIFY
};

struct MCI_OPEN_PARMSA {
    DWORD_PTR dwCallback;
    MCIDEVICEID wDeviceID; // set by the open
    const char* lpstrDeviceType;
    const char* lpstrElementName;
    const char* lpstrAlias;
};

struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwFrom;
    DWORD dwTo;
};

struct MCI_SEEK_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwTo;
};

struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback;
    DWORD_PTR dwReturn;
    DWORD dwItem;
    DWORD dwTrack;
};

struct MCI_GETDEVCAPS_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwReturn;
    DWORD dwItem;
};

struct RECT {
    int32_t left, top, right, bottom;
};

// For MCI_WHERE: rc.left and rc.top are the corner, rc.right and rc.bottom the size.
struct MCI_DGV_RECT_PARMS {
    DWORD_PTR dwCallback;
    RECT rc;
};

// Sends a command to a device (MCI_OPEN to none, device 0); param points to the
// command's parameter record. Returns 0 or an error code.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param);

// Writes the text of an error code, cut to `size` bytes with its terminating zero.
// FALSE when the code has no text.
BOOL mciGetErrorStringA(MCIERROR code, char* buffer, UINT size);

namespace win {

// The music voice's end of play for this tune: the device playing it posts the
// notification its play asked for. Called by the component layer's message loop.
void mciMusicFinished(int music);

// What a test sees of every command, as it returns.
struct MciCommand {
    MCIDEVICEID device;
    UINT message;
    DWORD flags;
    DWORD item;          // MCI_STATUS and MCI_GETDEVCAPS: the item asked for
    std::string element; // MCI_OPEN: the element name
    MCIERROR result;
};
using MciObserver = std::function<void(const MciCommand&)>;
void setMciObserver(MciObserver observer);

} // namespace win
