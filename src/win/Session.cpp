// The system calls' state for one run of a program.
#include "win/Session.h"

#include "base/Assert.h"

#include <algorithm>

namespace win {

// A session makes itself the current run when it is built and withdraws when it is destroyed; in
// between, posting and device lookup work on its own poster and table.
Session::Session(backend::Backend& machine, MessagePoster poster)
    : machine_(machine), poster_(std::move(poster)) {
    PALUMEK_ASSERT(!current_, "one run of a program at a time");
    current_ = this;
}

Session::~Session() {
    current_ = nullptr;
}

bool Session::post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const {
    if (!poster_ || window == 0) return false;
    poster_(window, message, wParam, lParam);
    return true;
}

MciDevice* Session::findMciDevice(MCIDEVICEID id) {
    auto found = std::find_if(mciDevices_.begin(), mciDevices_.end(),
                              [id](const MciDevice& d) { return d.id == id; });
    // The pointer leads into the vector, so adding or removing a device can invalidate it.
    return found == mciDevices_.end() ? nullptr : &*found;
}

} // namespace win
