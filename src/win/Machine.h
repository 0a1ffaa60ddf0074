// The backend that the running program talks to, for the system calls of this layer
// and for the component layer above it.
#pragma once

#include "backend/Backend.h"

namespace win {

// The machine of the running program, set by its win::Session. Asking for it outside a
// session is a fault of ours (an invariant), never of the player's.
backend::Backend& machine();
bool hasMachine();

// Once the program has been asked to end (its main window closed, by the desktop or by
// the game), it changes nothing that would outlast it: the display mode stays. The mark
// goes with the machine, so a new program starts without it.
void markProgramEnding();
bool programEnding();

} // namespace win
