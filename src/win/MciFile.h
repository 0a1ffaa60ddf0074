// The checks a tune's file passes before it is handed to the music voice, and where it
// was looked for, which the error texts name.
#pragma once

#include "win/Mci.h"

#include <string>

namespace win {

// Where a device's file was looked for and, when the check failed, why in a few words.
struct TuneLookup {
    std::string name;         // the file's own name, without a folder
    std::string folder;       // the absolute folder it was looked for in; empty if unknown
    bool startFolder = false; // that folder is the one the program was started in
    std::string reason;       // e.g. "it is a folder", "Permission denied"; may be empty
};

// Where `path` is looked for: a bare name in the current folder (the one the program
// was started in, as it never changes it), any other in the folder the path names.
TuneLookup lookupOf(const std::string& path);

// 0 when `path` names a non-empty regular file that can be read; else the error code
// that says why not, with the reason in `lookup`. Never blocks: a FIFO or a device is
// refused without being read.
MCIERROR checkTuneFile(const std::string& path, TuneLookup& lookup);

} // namespace win
