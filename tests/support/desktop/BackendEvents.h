// Waiting, bounded, for the backend event a test expects.
#pragma once

#include "backend/Backend.h"

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace harness {

// Takes events until one matches or the time is up; the events taken are appended to
// `seen` (the match included).
std::optional<backend::Event> waitForEvent(backend::Backend& backend,
                                           const std::function<bool(const backend::Event&)>& match,
                                           std::chrono::milliseconds limit,
                                           std::vector<backend::Event>* seen = nullptr);

inline auto isKind(backend::Event::Kind kind) {
    return [kind](const backend::Event& event) { return event.kind == kind; };
}

} // namespace harness
