// The system calls' state for one run of a program.
#include "win/Session.h"

#include "base/Assert.h"
#include "win/Machine.h"
#include "win/SessionParts.h"

namespace win {

Session::Session(backend::Backend& machine, MessagePoster poster) {
    PALUMEK_ASSERT(!hasMachine(), "one run of a program at a time");
    session::forgetMciDevices();
    session::attachMachine(&machine);
    session::setMessagePoster(std::move(poster));
}

Session::~Session() {
    session::setMessagePoster(nullptr);
    session::attachMachine(nullptr);
}

} // namespace win
