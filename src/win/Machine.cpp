// The backend of the running program.
#include "win/Machine.h"

#include <stdexcept>

namespace win {
namespace {
backend::Backend* current = nullptr;
}

void attachMachine(backend::Backend* machine) { current = machine; }

backend::Backend& machine() {
    if (!current) throw std::logic_error("no backend attached");
    return *current;
}

bool hasMachine() { return current != nullptr; }

} // namespace win
