// Runs `cmake --install` into a scratch prefix under TMPDIR; reads what it installed.
#include "support/desktop/InstalledTree.h"

#include "support/desktop/Process.h"
#include "support/headless/TempDir.h"

#include <fstream>
#include <iterator>
#include <memory>

namespace harness {

namespace {

// Installs the build once and keeps the outcome for the whole test program, and reads files such
// as desktop entries from disk. installedPrefix() and installError() both go through
// installation(), whose first call runs the install in this constructor. The prefix is set only
// after success, so exactly one of prefix and error is filled. The scratch folder lives as long as
// this object.
struct Installation {
    harness::TempDir scratch;
    std::filesystem::path prefix;
    std::string error;

    Installation() {
        if (scratch.path().empty()) {
            error = "cannot make a scratch folder";
            return;
        }
        const std::string target = scratch.file("prefix");
        const harness::CommandResult result = harness::runCommand(
            {PALUMEK_CMAKE, "--install", PALUMEK_BINARY_DIR, "--prefix", target},
            std::chrono::seconds(120));
        if (!result.started || result.timedOut || result.exitCode != 0) {
            error = "cmake --install failed (exit " + std::to_string(result.exitCode) +
                    (result.timedOut ? ", timed out" : "") + "):\n" + result.out + result.err;
            return;
        }
        prefix = target;
    }
};

Installation& installation() {
    // A function's static is built on the first call, even with several threads asking, and
    // destroyed at the program's normal end. A failed install is therefore not tried again.
    static Installation once;
    return once;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // Text of blanks alone has no first character to cut from and gives an empty string.
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

const std::filesystem::path& installedPrefix() {
    return installation().prefix;
}
const std::string& installError() {
    return installation().error;
}

DesktopEntry readDesktopEntry(const std::filesystem::path& file) {
    DesktopEntry entry;
    std::ifstream in(file);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Any other group header turns this off again, so keys of a later group are not mixed
            // in.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inMainGroup || equals == std::string::npos) continue;
        const std::string key = trimmed(line.substr(0, equals));
        // emplace leaves an existing key alone: Name=A followed by Name=B keeps A and adds "Name "
        // to duplicates.
        if (!entry.keys.emplace(key, trimmed(line.substr(equals + 1))).second) {
            entry.duplicates += key + " ";
        }
    }
    return entry;
}

std::string readBytes(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace harness
