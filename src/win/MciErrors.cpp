// The texts of the media control interface's error codes. The texts of the file errors
// name the file the last open looked for and the folder it looked in.
#include "win/Mci.h"
#include "win/MciFile.h"
#include "win/Session.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct ErrorText {
    MCIERROR code;
    const char* text;
};

constexpr ErrorText kTexts[] = {
    {MCIERR_INVALID_DEVICE_ID, "The media device is not open"},
    {MCIERR_UNRECOGNIZED_COMMAND, "The media device does not know this command"},
    {MCIERR_HARDWARE, "The tune cannot be played because no audio device could be opened"},
    {MCIERR_INVALID_DEVICE_NAME, "No media device of this type is installed"},
    {MCIERR_MISSING_PARAMETER, "The command lacks a value that it needs"},
    {MCIERR_UNSUPPORTED_FUNCTION, "The media device cannot carry out this command"},
    {MCIERR_FILE_NOT_FOUND, "The file cannot be found"},
    {MCIERR_DRIVER, "The audio device failed to carry out the command"},
    {MCIERR_EXTENSION_NOT_FOUND, "No media device plays files with this extension"},
    {MCIERR_OUTOFRANGE, "The value given lies outside what the media device accepts"},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "These flags cannot be given together"},
    {MCIERR_DUPLICATE_ALIAS, "The alias is already taken by another open device"},
    {MCIERR_INVALID_FILE, "The file is not a tune that the media device can play"},
    {MCIERR_NULL_PARAMETER_BLOCK, "The command was given no parameters"},
    {MCIERR_FILENAME_REQUIRED, "A file name is needed to open this device"},
    {MCIERR_FILE_READ, "The file cannot be read"},
};

// "in\n/home/ana,\nthe folder the game was started from": the folder on a line of its
// own, so that a long one keeps the box narrow, and never last, so that the box's full
// stop does not look like a part of it.
std::string whereLooked(const win::TuneLookup& lookup) {
    const char* which =
        lookup.startFolder ? "the folder the game was started from" : "the folder its name gives";
    if (lookup.folder.empty()) return std::string("in ") + which;
    return "in\n" + lookup.folder + ",\n" + which;
}

// The file errors, told of the file the last open looked for; empty for other codes.
std::string fileErrorText(MCIERROR code, const win::TuneLookup& lookup) {
    const std::string reason = lookup.reason.empty() ? "" : ": " + lookup.reason;
    switch (code) {
    case MCIERR_FILE_NOT_FOUND:
        return "The file " + lookup.name + " cannot be found " + whereLooked(lookup);
    case MCIERR_FILE_READ:
        return "The file " + lookup.name + " " + whereLooked(lookup) + ",\ncannot be read" + reason;
    case MCIERR_INVALID_FILE:
        return lookup.name + " " + whereLooked(lookup) +
               ",\nis not a tune that the media device can play" + reason;
    default:
        return {};
    }
}

} // namespace

BOOL mciGetErrorStringA(MCIERROR code, char* buffer, UINT size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    const auto* found = std::find_if(std::begin(kTexts), std::end(kTexts),
                                     [code](const ErrorText& e) { return e.code == code; });
    if (found == std::end(kTexts)) return 0;
    const win::Session* session = win::Session::current();
    const win::TuneLookup* lookup = session ? session->lastTuneLookup() : nullptr;
    std::string text = lookup ? fileErrorText(code, *lookup) : std::string();
    if (text.empty()) text = found->text;
    size_t length = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return 1;
}
