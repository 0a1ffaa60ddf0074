// Copies of the build's files for a desktop's own user.
#include "support/desktop/ReachableCopies.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <regex>

namespace harness {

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

void useReachableCopies(std::vector<std::string>& argv,
                        std::map<std::string, std::string>& environment,
                        const std::string& folder) {
    const auto lsan = environment.find("LSAN_OPTIONS");
    if (lsan != environment.end()) {
        static const std::regex suppressions("suppressions=([^:]+)");
        std::smatch found;
        if (std::regex_search(lsan->second, found, suppressions))
            lsan->second.replace(found.position(1), found.length(1),
                                 reachableCopy(found[1].str(), folder));
    }
    if (!argv.empty() && argv[0].find('/') != std::string::npos)
        argv[0] = reachableCopy(argv[0], folder);
}

ExecLines::ExecLines(const std::vector<std::string>& argv,
                     std::map<std::string, std::string> environment, const Environment& changes,
                     const std::optional<std::string>& copiesIn)
    : words_(argv) {
    // A sanitizer build's options (and its suppressions) go to the programs too.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) environment[name] = value;
    for (const auto& [name, value] : changes) {
        if (value)
            environment[name] = *value;
        else
            environment.erase(name);
    }
    if (copiesIn) useReachableCopies(words_, environment, *copiesIn);
    for (const auto& [name, value] : environment)
        entries_.push_back(name + "=" + value);
    for (std::string& entry : entries_)
        envp_.push_back(entry.data());
    envp_.push_back(nullptr);
    for (std::string& word : words_)
        args_.push_back(word.data());
    args_.push_back(nullptr);
}

} // namespace harness
