// The backend of the running program.
#include "win/Machine.h"

#include <stdexcept>

namespace win {
namespace {
backend::Backend* current = nullptr;
bool ending = false;
} // namespace

void attachMachine(backend::Backend* machine) {
    current = machine;
    ending = false;
}

void markProgramEnding() { ending = true; }

bool programEnding() { return ending; }

backend::Backend& machine() {
    if (!current) throw std::logic_error("no backend attached");
    return *current;
}

bool hasMachine() { return current != nullptr; }

} // namespace win
