// The file checks of a tune: it must exist, be a regular file, be readable, hold bytes.
#include "win/MciFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

// A name that is not there is not found; anything else that stops the open (rights, a
// loop of links, the system's limits) keeps a file that is there from being read.
MCIERROR codeForErrno(int error, TuneLookup& lookup) {
    if (error == ENOENT || error == ENOTDIR) return MCIERR_FILE_NOT_FOUND;
    lookup.reason = std::strerror(error);
    return MCIERR_FILE_READ;
}

// What a name that is no regular file names instead.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a named pipe";
    if (S_ISSOCK(mode)) return "it is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    return "it is not a regular file";
}

std::optional<TuneLookup>& last() {
    static std::optional<TuneLookup> lookup;
    return lookup;
}

} // namespace

TuneLookup lookupOf(const std::string& path) {
    namespace fs = std::filesystem;
    TuneLookup lookup;
    const fs::path name(path);
    lookup.name = name.filename().string();
    lookup.startFolder = !name.has_parent_path();
    std::error_code error;
    const fs::path folder = fs::absolute(name, error).parent_path().lexically_normal();
    if (!error) lookup.folder = folder.string();
    return lookup;
}

MCIERROR checkTuneFile(const std::string& path, TuneLookup& lookup) {
    // Looked at before it is opened: opening a FIFO for reading waits for a writer.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return codeForErrno(errno, lookup);
    if (!S_ISREG(info.st_mode)) {
        lookup.reason = kindOf(info.st_mode);
        return MCIERR_INVALID_FILE;
    }
    // O_NONBLOCK keeps the open from waiting should the name have become a FIFO since.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return codeForErrno(errno, lookup);
    bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular) {
        lookup.reason = kindOf(info.st_mode);
        return MCIERR_INVALID_FILE;
    }
    if (info.st_size == 0) {
        lookup.reason = "it is empty";
        return MCIERR_INVALID_FILE;
    }
    return 0;
}

const TuneLookup* lastTuneLookup() {
    return last() ? &*last() : nullptr;
}

void setLastTuneLookup(const TuneLookup& lookup) {
    last() = lookup;
}

} // namespace win
