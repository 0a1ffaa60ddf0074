// The backend that the running program talks to, for the system calls of this layer
// and for the component layer above it.
#pragma once

#include "backend/Backend.h"

namespace win {

// Set by the program's start, cleared at its end.
void attachMachine(backend::Backend* machine);
backend::Backend& machine();
bool hasMachine();

// Once the program has been asked to end (its main window closed, by the desktop or by
// the game), it changes nothing that would outlast it: the display mode stays. The mark
// goes with the machine, so a new program starts without it.
void markProgramEnding();
bool programEnding();

} // namespace win
