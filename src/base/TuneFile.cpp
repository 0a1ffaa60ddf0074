// The file checks of a tune: it must exist, be a regular file, be readable, hold bytes.
#include "base/TuneFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace base {
namespace {

// A name that is not there is not found; anything else that stops the open (rights, a
// loop of links, the system's limits) keeps a file that is there from being read.
TuneFileFault faultOf(int error) {
    return error == ENOENT || error == ENOTDIR ? TuneFileFault::NotFound
                                               : TuneFileFault::Unreadable;
}

// What a name that is no regular file names instead.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a named pipe";
    if (S_ISSOCK(mode)) return "it is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    return "it is not a regular file";
}

} // namespace

TuneFile TuneFile::open(const std::string& path) {
    // Looked at before it is opened: opening a FIFO for reading waits for a writer.
    struct stat info = {};
    if (stat(path.c_str(), &info) != 0) {
        const int error = errno;
        return {faultOf(error), std::strerror(error)};
    }
    if (!S_ISREG(info.st_mode)) return {TuneFileFault::NotAFile, kindOf(info.st_mode)};
    // O_NONBLOCK keeps the open from waiting should the name have become a FIFO since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return {faultOf(error), std::strerror(error)};
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {TuneFileFault::NotAFile, kindOf(info.st_mode)};
    }
    if (info.st_size == 0) {
        ::close(fd);
        return {TuneFileFault::Empty, "it is empty"};
    }
    return {fd, static_cast<int64_t>(info.st_size)};
}

TuneFile::TuneFile(TuneFile&& other) noexcept
    : fault_(other.fault_), reason_(std::move(other.reason_)), fd_(std::exchange(other.fd_, -1)),
      size_(other.size_) {}

TuneFile& TuneFile::operator=(TuneFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fault_ = other.fault_;
        reason_ = std::move(other.reason_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
    }
    return *this;
}

TuneFile::~TuneFile() {
    if (fd_ >= 0) ::close(fd_);
}

int TuneFile::release() {
    return std::exchange(fd_, -1);
}

} // namespace base
