// What a session sets up in the system calls' state; only win::Session calls these.
#pragma once

#include "backend/Backend.h"
#include "win/Messages.h"

namespace win::session {

void attachMachine(backend::Backend* machine); // also clears the ending mark
void setMessagePoster(MessagePoster poster);
void forgetMciDevices(); // a new run starts with no device open and its ids from 1

} // namespace win::session
