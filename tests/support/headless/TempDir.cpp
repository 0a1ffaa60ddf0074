// mkdtemp under TMPDIR; removal goes through std::filesystem.
#include "support/headless/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace harness {

// Makes a uniquely named folder and removes it with its contents at the end, unless keep() was
// called. A failed creation leaves the path empty, which the destructor skips and ScratchDir turns
// into an exception. ScratchDir's destructor runs before its base's, so the process has left the
// folder by the time it is removed.
TempDir::TempDir(const std::string& prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp writes the final name over the X's, so it needs a writable buffer with its own
    // terminator.
    name.push_back('\0');
    if (mkdtemp(name.data()) != nullptr) {
        path_ = name.data();
        // Others may look in: a test drops its file rights to check a refusal.
        chmod(path_.c_str(), 0755);
    }
}

TempDir::~TempDir() {
    if (path_.empty() || keep_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScratchDir::ScratchDir() {
    if (path().empty()) throw std::runtime_error("cannot make a scratch directory");
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path());
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace harness
