// The checks a tune's file passes before it is handed to the music voice.
#pragma once

#include "win/Mci.h"

#include <string>

namespace win {

// 0 when `path` names a non-empty regular file that can be read; else the error code
// that says why not. Never blocks: a FIFO or a device is refused without being read.
MCIERROR checkTuneFile(const std::string& path);

} // namespace win
