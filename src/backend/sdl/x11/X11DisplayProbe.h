// Why SDL's x11 driver could not start, for the message of a failed start: the display
// named by DISPLAY, read the way Xlib reads it, its socket tried, and where a server
// listens, libxcb connecting with the cookies SDL would use.
#pragma once

#include <string>

namespace backend {

// The display and what stands in the way there ("no X server runs on :987", "connection
// refused", "authorisation refused"); never empty.
std::string x11DisplayProblem();
// The display the driver is to start on, for a message: display ":0".
std::string x11DisplayShown();

} // namespace backend
