// The media devices: each open device holds one tune of the backend's music voice.
//
// Commands and what the device does with them:
//   MCI_OPEN        the element (a file) on the device its extension or MCI_OPEN_TYPE
//                   names; the file is checked first, so a FIFO never blocks the open,
//                   and the decoder is chosen by what the file holds
//   MCI_CLOSE       stops the tune and frees it; a play's pending notice is aborted
//   MCI_PLAY        starts playing from where the tune stands (MCI_FROM 0: its start);
//                   with MCI_NOTIFY the end of the tune posts MM_MCINOTIFY
//   MCI_SEEK        to the start only
//   MCI_STATUS      length, position (milliseconds), mode and a few fixed answers
//   MCI_GETDEVCAPS  an audio-only device that plays files
//   MCI_WHERE       an empty display area: the device shows no picture
// Every command but MCI_PLAY finishes before it returns, so MCI_WAIT changes nothing,
// and MCI_NOTIFY on one of them posts MCI_NOTIFY_SUCCESSFUL at once.
#include "win/Mci.h"

#include "win/MciFile.h"
#include "win/Session.h"
#include "win/TestHooks.h"

#include <algorithm>
#include <exception>
#include <strings.h>
#include <vector>

namespace {

using win::MciDevice;

void post(DWORD_PTR window, WPARAM status, MCIDEVICEID id) {
    if (window) PostMessageA(static_cast<HWND>(window), MM_MCINOTIFY, status, id);
}

// A command that ends at once tells so when asked to.
MCIERROR done(DWORD flags, DWORD_PTR callback, MCIDEVICEID id) {
    if (flags & MCI_NOTIFY) post(callback, MCI_NOTIFY_SUCCESSFUL, id);
    return 0;
}

template <class Parms> DWORD_PTR callbackOf(const Parms* p) {
    return p ? p->dwCallback : 0;
}

// The device that plays a file, chosen by the file's extension or by a type name.
bool deviceForExtension(const std::string& path, DWORD& type) {
    auto slash = path.rfind('/');
    auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    const char* ext = path.c_str() + dot + 1;
    if (strcasecmp(ext, "mp3") == 0 || strcasecmp(ext, "ogg") == 0) {
        type = MCI_DEVTYPE_DIGITAL_VIDEO;
        return true;
    }
    if (strcasecmp(ext, "wav") == 0) {
        type = MCI_DEVTYPE_WAVEFORM_AUDIO;
        return true;
    }
    return false;
}

bool deviceForName(const char* name, DWORD& type) {
    if (strcasecmp(name, "mpegvideo") == 0 || strcasecmp(name, "digitalvideo") == 0) {
        type = MCI_DEVTYPE_DIGITAL_VIDEO;
        return true;
    }
    if (strcasecmp(name, "waveaudio") == 0) {
        type = MCI_DEVTYPE_WAVEFORM_AUDIO;
        return true;
    }
    return false;
}

bool aliasTaken(win::Session& session, const std::string& alias) {
    const auto& devices = session.mciDevices();
    return std::any_of(devices.begin(), devices.end(), [&](const MciDevice& d) {
        return strcasecmp(d.alias.c_str(), alias.c_str()) == 0;
    });
}

// The music voice refuses everything when the machine has no audio device; any other
// refusal of a file that passed the file check says it holds no tune it plays.
MCIERROR codeForRefusal(const backend::Failure& failure) {
    using Kind = backend::Failure::Kind;
    return failure.kind == Kind::NoDevice ? MCIERR_HARDWARE : MCIERR_INVALID_FILE;
}

MCIERROR open(win::Session* session, DWORD flags, MCI_OPEN_PARMSA* p) {
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    if (flags & (MCI_OPEN_ELEMENT_ID | MCI_OPEN_TYPE_ID)) return MCIERR_UNSUPPORTED_FUNCTION;
    MciDevice device;
    if (flags & MCI_OPEN_TYPE) {
        if (!p->lpstrDeviceType) return MCIERR_MISSING_PARAMETER;
        if (!deviceForName(p->lpstrDeviceType, device.type)) return MCIERR_INVALID_DEVICE_NAME;
    }
    if (!(flags & MCI_OPEN_ELEMENT) || !p->lpstrElementName || !*p->lpstrElementName)
        return MCIERR_FILENAME_REQUIRED;
    std::string path = p->lpstrElementName;
    if (!(flags & MCI_OPEN_TYPE) && !deviceForExtension(path, device.type))
        return MCIERR_EXTENSION_NOT_FOUND;
    if (flags & MCI_OPEN_ALIAS) {
        if (!p->lpstrAlias) return MCIERR_MISSING_PARAMETER;
        if (session && aliasTaken(*session, p->lpstrAlias)) return MCIERR_DUPLICATE_ALIAS;
        device.alias = p->lpstrAlias;
    }
    if (!session) return MCIERR_HARDWARE;
    // The lookup is kept for the error texts, which name the file and its folder.
    win::TuneLookup lookup = win::lookupOf(path);
    MCIERROR code = win::checkTuneFile(path, lookup);
    if (code == 0) {
        const backend::Result<int> music = session->machine().openMusic(path);
        if (music)
            device.music = music.value();
        else
            code = codeForRefusal(music.failure());
    }
    session->setLastTuneLookup(lookup);
    if (code != 0) return code;
    device.id = session->takeMciDeviceId();
    session->mciDevices().push_back(device);
    p->wDeviceID = device.id;
    return done(flags, p->dwCallback, device.id);
}

MCIERROR close(win::Session& session, MciDevice& device, DWORD flags, const MCI_GENERIC_PARMS* p) {
    MCIDEVICEID id = device.id;
    post(device.notifyWindow, MCI_NOTIFY_ABORTED, id);
    session.machine().closeMusic(device.music);
    std::erase_if(session.mciDevices(), [id](const MciDevice& d) { return d.id == id; });
    return done(flags, callbackOf(p), id);
}

MCIERROR play(win::Session& session, MciDevice& device, DWORD flags, const MCI_PLAY_PARMS* p) {
    // The play that waits for its end would hold up the program's only thread.
    if (flags & (MCI_WAIT | MCI_TO)) return MCIERR_UNSUPPORTED_FUNCTION;
    if ((flags & (MCI_FROM | MCI_NOTIFY)) && !p) return MCIERR_NULL_PARAMETER_BLOCK;
    if ((flags & MCI_FROM) && p->dwFrom != 0) return MCIERR_OUTOFRANGE;
    if (flags & MCI_FROM) session.machine().rewindMusic(device.music);
    if (!session.machine().playMusic(device.music)) return MCIERR_DRIVER;
    device.playing = true;
    if (flags & MCI_NOTIFY) {
        post(device.notifyWindow, MCI_NOTIFY_SUPERSEDED, device.id);
        device.notifyWindow = static_cast<HWND>(p->dwCallback);
    }
    return 0;
}

// Back to the start; a tune that plays goes on playing from there.
MCIERROR seek(win::Session& session, MciDevice& device, DWORD flags, const MCI_SEEK_PARMS* p) {
    bool toStart = (flags & MCI_SEEK_TO_START) || ((flags & MCI_TO) && p && p->dwTo == 0);
    if (flags & MCI_SEEK_TO_END) return MCIERR_UNSUPPORTED_FUNCTION;
    if ((flags & MCI_SEEK_TO_START) && (flags & MCI_TO)) return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (!toStart) return (flags & MCI_TO) ? MCIERR_OUTOFRANGE : MCIERR_MISSING_PARAMETER;
    session.machine().rewindMusic(device.music);
    return done(flags, callbackOf(p), device.id);
}

MCIERROR status(win::Session& session, MciDevice& device, DWORD flags, MCI_STATUS_PARMS* p) {
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
    const int64_t length = session.machine().musicLengthMs(device.music);
    const int64_t position = session.machine().musicPositionMs(device.music);
    switch (p->dwItem) {
    case MCI_STATUS_LENGTH:
        p->dwReturn = static_cast<DWORD_PTR>(length);
        break;
    case MCI_STATUS_POSITION:
        p->dwReturn = static_cast<DWORD_PTR>(position);
        break;
    case MCI_STATUS_MODE:
        p->dwReturn = device.playing && position < length ? MCI_MODE_PLAY : MCI_MODE_STOP;
        break;
    case MCI_STATUS_NUMBER_OF_TRACKS:
        p->dwReturn = 1;
        break;
    case MCI_STATUS_MEDIA_PRESENT:
    case MCI_STATUS_READY:
        p->dwReturn = 1;
        break;
    case MCI_STATUS_TIME_FORMAT:
        p->dwReturn = MCI_FORMAT_MILLISECONDS;
        break;
    default:
        return MCIERR_UNSUPPORTED_FUNCTION;
    }
    return done(flags, p->dwCallback, device.id);
}

MCIERROR getDevCaps(MciDevice& device, DWORD flags, MCI_GETDEVCAPS_PARMS* p) {
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_GETDEVCAPS_ITEM)) return MCIERR_MISSING_PARAMETER;
    switch (p->dwItem) {
    case MCI_GETDEVCAPS_HAS_AUDIO:
    case MCI_GETDEVCAPS_CAN_PLAY:
    case MCI_GETDEVCAPS_USES_FILES:
    case MCI_GETDEVCAPS_COMPOUND_DEVICE:
        p->dwReturn = 1;
        break;
    case MCI_GETDEVCAPS_HAS_VIDEO:
    case MCI_GETDEVCAPS_CAN_EJECT:
    case MCI_GETDEVCAPS_CAN_RECORD:
    case MCI_GETDEVCAPS_CAN_SAVE:
        p->dwReturn = 0;
        break;
    case MCI_GETDEVCAPS_DEVICE_TYPE:
        p->dwReturn = device.type;
        break;
    default:
        return MCIERR_UNSUPPORTED_FUNCTION;
    }
    return done(flags, p->dwCallback, device.id);
}

MCIERROR where(MciDevice& device, DWORD flags, MCI_DGV_RECT_PARMS* p) {
    if (!p) return MCIERR_NULL_PARAMETER_BLOCK;
    if ((flags & MCI_DGV_WHERE_SOURCE) && (flags & MCI_DGV_WHERE_DESTINATION))
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    p->rc = {0, 0, 0, 0};
    return done(flags, p->dwCallback, device.id);
}

MCIERROR dispatch(MCIDEVICEID id, UINT message, DWORD flags, DWORD_PTR param) {
    win::Session* session = win::Session::current();
    if (message == MCI_OPEN) return open(session, flags, reinterpret_cast<MCI_OPEN_PARMSA*>(param));
    MciDevice* device = session ? session->findMciDevice(id) : nullptr;
    if (!device) return MCIERR_INVALID_DEVICE_ID;
    switch (message) {
    case MCI_CLOSE:
        return close(*session, *device, flags, reinterpret_cast<MCI_GENERIC_PARMS*>(param));
    case MCI_PLAY:
        return play(*session, *device, flags, reinterpret_cast<MCI_PLAY_PARMS*>(param));
    case MCI_SEEK:
        return seek(*session, *device, flags, reinterpret_cast<MCI_SEEK_PARMS*>(param));
    case MCI_STATUS:
        return status(*session, *device, flags, reinterpret_cast<MCI_STATUS_PARMS*>(param));
    case MCI_GETDEVCAPS:
        return getDevCaps(*device, flags, reinterpret_cast<MCI_GETDEVCAPS_PARMS*>(param));
    case MCI_WHERE:
        return where(*device, flags, reinterpret_cast<MCI_DGV_RECT_PARMS*>(param));
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

// What the observer is told of a command besides its message and flags.
void describe(UINT message, DWORD_PTR param, win::MciCommand& command) {
    if (!param) return;
    if (message == MCI_OPEN) {
        auto* p = reinterpret_cast<const MCI_OPEN_PARMSA*>(param);
        if (p->lpstrElementName) command.element = p->lpstrElementName;
    } else if (message == MCI_STATUS) {
        command.item = reinterpret_cast<const MCI_STATUS_PARMS*>(param)->dwItem;
    } else if (message == MCI_GETDEVCAPS) {
        command.item = reinterpret_cast<const MCI_GETDEVCAPS_PARMS*>(param)->dwItem;
    }
}

} // namespace

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param) {
    auto command = static_cast<DWORD>(flags);
    MCIERROR result;
    try {
        result = dispatch(device, message, command, param);
    } catch (const std::exception&) {
        // A failure of the machine below is the device's failure, told as a code.
        result = MCIERR_DRIVER;
    }
    if (const win::MciObserver& observer = win::TestHooks::installed().mciObserver) {
        win::MciCommand seen{device, message, command, 0, {}, result};
        describe(message, param, seen);
        observer(seen);
    }
    return result;
}

namespace win {

void mciMusicFinished(int music) {
    Session* session = Session::current();
    if (!session) return;
    for (MciDevice& device : session->mciDevices()) {
        if (device.music != music) continue;
        device.playing = false;
        HWND window = device.notifyWindow;
        device.notifyWindow = 0;
        post(window, MCI_NOTIFY_SUCCESSFUL, device.id);
    }
}

void setMciObserver(MciObserver observer) {
    TestHooks::installed().mciObserver = std::move(observer);
}

} // namespace win
