// The backend of the running program.
#include "win/Machine.h"

#include "base/Assert.h"
#include "win/SessionParts.h"

namespace win {
namespace {
backend::Backend* current = nullptr;
bool ending = false;
} // namespace

void session::attachMachine(backend::Backend* machine) {
    current = machine;
    ending = false;
}

void markProgramEnding() { ending = true; }

bool programEnding() { return ending; }

backend::Backend& machine() {
    PALUMEK_ASSERT(current, "a machine is attached while a program runs");
    return *current;
}

bool hasMachine() { return current != nullptr; }

} // namespace win
