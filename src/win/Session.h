// One run of a program as the system calls see it: the machine they reach, where their
// posted messages go, and a media device table and ending mark of its own. The
// component layer's runtime (vcl::Runtime) makes one for each run of the program; a test
// of this layer alone makes one of its own. There is one at a time.
#pragma once

#include "backend/Backend.h"
#include "win/Messages.h"

namespace win {

class Session {
  public:
    // The run begins: no media device is open, the program is not ending, and posted
    // messages go to `poster`.
    Session(backend::Backend& machine, MessagePoster poster);
    // The run ends: no machine, no poster.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

} // namespace win
