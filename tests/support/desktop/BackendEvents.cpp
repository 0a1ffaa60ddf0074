// The backend's own blocking wait, with the test's deadline.
#include "support/desktop/BackendEvents.h"

namespace harness {

// Takes events from the backend until `match` accepts one, or gives nullopt once waitEvent returns
// false; the events passed over are kept only in `seen`.
std::optional<backend::Event> waitForEvent(backend::Backend& backend,
                                           const std::function<bool(const backend::Event&)>& match,
                                           std::chrono::milliseconds limit,
                                           std::vector<backend::Event>* seen) {
    // A fixed point in microseconds (250 ms adds 250,000), so unmatched events don't extend the
    // wait.
    const int64_t deadline = backend.nowUs() + limit.count() * 1000;
    backend::Event event;
    while (backend.waitEvent(event, deadline)) {
        if (seen != nullptr) seen->push_back(event);
        if (match(event)) return event;
    }
    return std::nullopt;
}

} // namespace harness
