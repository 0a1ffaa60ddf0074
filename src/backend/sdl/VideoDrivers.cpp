// Choosing SDL's video driver from the table of display drivers, and the message of a
// start where none worked (each display driver tells what stood in the way of it,
// DisplayDriver::problem).
#include "backend/sdl/VideoDrivers.h"

#include "backend/sdl/DisplayDrivers.h"
#include "backend/sdl/DisplaySocket.h"

#include <algorithm>

namespace backend {

namespace {

// The match is exact: a name with a space left after a comma in the list is not found.
bool windowedDriver(const std::string& name) {
    const std::span<const DisplayDriverRow> rows = displayDrivers();
    return std::any_of(rows.begin(), rows.end(),
                       [&](const DisplayDriverRow& row) { return name == row.name; });
}

// One text of every row, joined by `between`: "x11 or wayland".
template <typename Text> std::string joined(Text textOf, const char* between) {
    std::string text;
    for (const DisplayDriverRow& row : displayDrivers())
        text += (text.empty() ? "" : between) + std::string(textOf(row));
    return text;
}

// Cuts at commas, keeps the order and drops empty items: "x11,,wayland" gives two names. Spaces
// are not trimmed.
std::vector<std::string> splitList(const std::string& list) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) items.push_back(list.substr(start, end - start));
        // After the last item this is size() + 1, which ends the loop; a list ending in a comma
        // takes one more round that adds nothing.
        start = end + 1;
    }
    return items;
}

} // namespace

VideoDriverPlan planVideoDrivers(VideoDriverChoice choice) {
    VideoDriverPlan plan;
    const std::string named = environmentValue("SDL_VIDEODRIVER");
    if (!named.empty()) {
        for (const std::string& driver : splitList(named)) {
            // A player's start drops the names that are not in the table and keeps the rest in
            // their order: "offscreen,x11" leaves x11 alone. AsNamed lets every name through.
            if (choice == VideoDriverChoice::AsNamed || windowedDriver(driver))
                plan.drivers.push_back(driver);
        }
        if (plan.drivers.empty()) {
            plan.refusal = "SDL_VIDEODRIVER asks for " + quoted(named) +
                           ", which shows no window on a desktop; the game uses " +
                           joined([](const DisplayDriverRow& row) { return row.name; }, " or ");
        }
        // Once SDL_VIDEODRIVER has a value it alone decides: even when it leaves no driver, the
        // display variables below are not consulted.
        return plan;
    }
    // Only the variable is looked at, and an empty one counts as unset; whether a display answers
    // there shows when the driver is tried.
    for (const DisplayDriverRow& row : displayDrivers())
        if (!environmentValue(row.displayVariable).empty()) plan.drivers.push_back(row.name);
    if (plan.drivers.empty()) {
        plan.refusal =
            "no display: neither " +
            joined([](const DisplayDriverRow& row) { return row.displayVariable; }, " nor ") +
            " is set";
    }
    return plan;
}

// Two failures read "cannot start the video: x11 on P (SDL: E); nor wayland on Q (SDL: no error
// given)", where the second came with an empty sdlError.
std::string describeVideoFailure(const std::vector<VideoDriverFailure>& failures) {
    std::string text = "cannot start the video:";
    for (size_t i = 0; i < failures.size(); ++i) {
        const VideoDriverFailure& f = failures[i];
        text += (i == 0 ? " " : "; nor ") + f.driver + " on " + f.problem;
        text += " (SDL: " + (f.sdlError.empty() ? std::string("no error given") : f.sdlError) + ")";
    }
    return text;
}

} // namespace backend
