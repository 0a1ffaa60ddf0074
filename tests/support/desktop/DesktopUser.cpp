// Making the desktop's user once, and the X socket folder as the system has it.
#include "support/desktop/DesktopUser.h"

#include "support/desktop/Process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace harness {

namespace {

constexpr const char* kUserLock = "/tmp/.palumek-test-user.lock";
constexpr const char* kX11Sockets = "/tmp/.X11-unix";

// Holds an exclusive lock on the file while it lives.
class FileLock {
  public:
    explicit FileLock(const char* path)
        : fd_(open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_;
};

} // namespace

DesktopUser desktopUser(std::string& error) {
    // useradd run twice at once may leave files made under an id the user then does
    // not have: one test program at a time looks the user up and makes it.
    FileLock lock(kUserLock);
    if (getpwnam(kDesktopUser) == nullptr) {
        const auto made =
            runCommand({"useradd", "--system", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", kDesktopUser});
        if (made.exitCode != 0 && getpwnam(kDesktopUser) == nullptr) {
            error = std::string("cannot make the user ") + kDesktopUser + ": " + made.err;
            return {};
        }
    }
    const passwd* entry = getpwnam(kDesktopUser);
    if (entry == nullptr) {
        error = std::string("no user ") + kDesktopUser;
        return {};
    }
    return {entry->pw_uid, entry->pw_gid};
}

std::string keepX11SocketFolder() {
    if (mkdir(kX11Sockets, 01777) != 0 && errno != EEXIST)
        return std::string("cannot make ") + kX11Sockets + ": " + std::strerror(errno);
    struct stat folder = {};
    if (lstat(kX11Sockets, &folder) != 0 || !S_ISDIR(folder.st_mode))
        return std::string(kX11Sockets) + " is not a folder";
    if (folder.st_uid != 0 && chown(kX11Sockets, 0, 0) != 0)
        return std::string("cannot give ") + kX11Sockets + " to root";
    // mkdir's mode goes through the umask.
    if ((folder.st_mode & 07777) != 01777 && chmod(kX11Sockets, 01777) != 0)
        return std::string("cannot make ") + kX11Sockets + " writable by all";
    return {};
}

} // namespace harness
