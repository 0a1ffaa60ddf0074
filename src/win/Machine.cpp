// The backend of the running program.
#include "win/Machine.h"

#include "base/Assert.h"
#include "win/SessionParts.h"

#include <cstdlib>

namespace win {
namespace {
backend::Backend* current = nullptr;
bool ending = false;
} // namespace

void session::attachMachine(backend::Backend* machine) {
    current = machine;
    ending = false;
}

void markProgramEnding() {
    ending = true;
}

bool programEnding() {
    return ending;
}

backend::Backend& machine() {
    PALUMEK_ASSERT(current, "a machine is attached while a program runs");
    if (!current) std::abort(); // a release build has no safe way on without one
    return *current;
}

bool hasMachine() {
    return current != nullptr;
}

} // namespace win
