// The file checks of a tune: it must exist, be a regular file, be readable, hold bytes.
#include "win/MciFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace {

MCIERROR codeForErrno(int error) {
    return error == EACCES || error == EPERM ? MCIERR_FILE_READ : MCIERR_FILE_NOT_FOUND;
}

} // namespace

MCIERROR checkTuneFile(const std::string& path) {
    // Looked at before it is opened: opening a FIFO for reading waits for a writer.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return codeForErrno(errno);
    if (!S_ISREG(info.st_mode)) return MCIERR_INVALID_FILE;
    // O_NONBLOCK keeps the open from waiting should the name have become a FIFO since.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return codeForErrno(errno);
    bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular || info.st_size == 0) return MCIERR_INVALID_FILE;
    return 0;
}

} // namespace win
