// The game installed with `cmake --install` into a scratch prefix, once per test program.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace harness {

// Installs the build folder's program and data into a new scratch prefix the first time it
// is asked for, and removes the prefix when the test program ends. An empty path means the
// install failed; installError() then says why.
const std::filesystem::path& installedPrefix();
const std::string& installError();

// The keys of a desktop entry's [Desktop Entry] group, as written (Comment[es] is its own
// key). A key given twice keeps its first value and is named in duplicates.
struct DesktopEntry {
    std::map<std::string, std::string> keys;
    std::string duplicates;
};
DesktopEntry readDesktopEntry(const std::filesystem::path& file);

std::string readBytes(const std::filesystem::path& file);

} // namespace harness
