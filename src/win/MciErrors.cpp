// The texts of the media control interface's error codes.
#include "win/Mci.h"

#include <algorithm>
#include <cstring>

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
    {MCIERR_FILE_NOT_FOUND,
     "The file cannot be found; check its name and that it lies in the program's folder"},
    {MCIERR_DRIVER, "The audio device failed to carry out the command"},
    {MCIERR_EXTENSION_NOT_FOUND, "No media device plays files with this extension"},
    {MCIERR_OUTOFRANGE, "The value given lies outside what the media device accepts"},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "These flags cannot be given together"},
    {MCIERR_DUPLICATE_ALIAS, "The alias is already taken by another open device"},
    {MCIERR_INVALID_FILE, "The file is not a tune that the media device can play"},
    {MCIERR_NULL_PARAMETER_BLOCK, "The command was given no parameters"},
    {MCIERR_FILENAME_REQUIRED, "A file name is needed to open this device"},
    {MCIERR_FILE_READ, "The file cannot be read; check that the program may read it"},
};

} // namespace

BOOL mciGetErrorStringA(MCIERROR code, char* buffer, UINT size) {
    if (!buffer || size == 0) return 0;
    buffer[0] = '\0';
    const auto* found = std::find_if(std::begin(kTexts), std::end(kTexts),
                                     [code](const ErrorText& e) { return e.code == code; });
    if (found == std::end(kTexts)) return 0;
    size_t length = std::min<size_t>(std::strlen(found->text), size - 1);
    std::memcpy(buffer, found->text, length);
    buffer[length] = '\0';
    return 1;
}
