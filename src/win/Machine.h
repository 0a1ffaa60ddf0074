// The backend that the running program talks to, for the system calls of this layer
// and for the component layer above it.
#pragma once

#include "backend/Backend.h"

namespace win {

// Set by the program's start, cleared at its end.
void attachMachine(backend::Backend* machine);
backend::Backend& machine();
bool hasMachine();

} // namespace win
