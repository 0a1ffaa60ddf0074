// Copies of the build's files for a desktop's own user.
#include "support/desktop/ReachableCopies.h"

#include <filesystem>
#include <initializer_list>
#include <regex>

namespace harness {

// Copies files into a folder under their bare names and points a command and its environment at
// the copies. useReachableCopies changes both of its arguments in place and gets the new paths
// from reachableCopy, which leaves a copy that is already there as it is.
std::string reachableCopy(const std::string& path, const std::string& folder) {
    namespace fs = std::filesystem;
    const std::string copy = folder + "/" + fs::path(path).filename().string();
    std::error_code failed;
    if (!fs::exists(copy)) {
        fs::copy_file(path, copy, failed);
        fs::permissions(copy,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        failed);
    }
    return copy;
}

void useReachableCopies(std::vector<std::string>& argv, Environment& environment,
                        const std::string& folder) {
    const auto lsan = environment.find("LSAN_OPTIONS");
    if (lsan != environment.end() && lsan->second) {
        std::string& options = *lsan->second;
        // The group stops at the next colon, so in "suppressions=/a/b.txt:x=1" just "/a/b.txt" is
        // replaced and the other options stay.
        static const std::regex suppressions("suppressions=([^:]+)");
        std::smatch found;
        if (std::regex_search(options, found, suppressions))
            options.replace(found.position(1), found.length(1),
                            reachableCopy(found[1].str(), folder));
    }
    // A bare program name is left alone.
    if (!argv.empty() && argv[0].find('/') != std::string::npos)
        argv[0] = reachableCopy(argv[0], folder);
}

} // namespace harness
