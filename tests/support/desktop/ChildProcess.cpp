// fork and exec with the child's user, folder and streams set up in between. All that
// can be made before the fork (the words, the environment, the files) is made in the
// parent: the child calls only what is safe after a fork in a program with threads. The
// waits go through a pidfd, bounded.
#include "support/desktop/ChildProcess.h"

#include "support/headless/TempDir.h"

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace harness {

namespace {

// Waits until the child ends or the time is up; true when it ended (and was reaped).
bool waitForPid(pid_t pid, std::chrono::milliseconds limit, int* status) {
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd entry{pidfd, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(limit.count()));
        close(pidfd);
        if (ready <= 0) return false;
    }
    // Without pidfd (very old kernels) this blocks; the child has been signalled then.
    return waitpid(pid, status, 0) == pid;
}

// "NAME=value" for each variable the child gets.
std::vector<std::string> environmentOf(const ChildOptions& options) {
    std::map<std::string, std::string> variables;
    if (!options.cleanEnvironment) {
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const size_t equals = text.find('=');
            if (equals != std::string::npos)
                variables.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    for (const auto& [name, value] : options.environment) {
        if (value)
            variables[name] = *value;
        else
            variables.erase(name);
    }
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables)
        entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command, const ChildOptions& options)
    : log_(options.log) {
    if (command.empty()) return;
    std::vector<std::string> words = command;
    std::vector<std::string> entries = environmentOf(options);
    const std::vector<char*> args = pointersTo(words);
    const std::vector<char*> envp = pointersTo(entries);
    const std::string out = options.log.empty() ? "/dev/null" : options.log;
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int inFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int streams[3] = {inFd, outFd, outFd};
    bool ready = outFd >= 0 && inFd >= 0;
    for (const auto& [number, fd] : options.descriptors) {
        if (number >= STDIN_FILENO && number <= STDERR_FILENO)
            streams[number] = fd;
        else if (number != fd)
            ready = false;
    }
    const pid_t parent = getpid();
    if (ready) pid_ = fork();
    if (pid_ == 0) {
        const std::optional<DesktopUser>& user = options.user;
        if (user &&
            (setgroups(0, nullptr) != 0 || setresgid(user->gid, user->gid, user->gid) != 0 ||
             setresuid(user->uid, user->uid, user->uid) != 0))
            _exit(126);
        // After the change of user, which clears it.
        if (options.endsWithUs) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
        }
        if (options.leadsGroup) setpgid(0, 0);
        if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(126);
        for (int number = STDIN_FILENO; number <= STDERR_FILENO; ++number)
            dup2(streams[number], number);
        for (const auto& [number, fd] : options.descriptors)
            if (number > STDERR_FILENO) fcntl(fd, F_SETFD, 0);
        for (const int stream : options.closedStreams)
            close(stream);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    if (outFd >= 0) close(outFd);
    if (inFd >= 0) close(inFd);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !exit_) stop(SIGTERM, std::chrono::seconds(5));
}

bool ChildProcess::running() {
    return pid_ > 0 && !exit_ && !waitForExit(std::chrono::milliseconds(0));
}

void ChildProcess::signal(int number) {
    if (pid_ > 0 && !exit_) kill(pid_, number);
}

std::optional<ProcessExit> ChildProcess::waitForExit(std::chrono::milliseconds limit) {
    if (exit_ || pid_ <= 0) return exit_;
    int status = 0;
    if (!waitForPid(pid_, limit, &status)) return std::nullopt;
    ProcessExit result;
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    exit_ = result;
    return exit_;
}

void ChildProcess::stop(int number, std::chrono::milliseconds limit) {
    if (pid_ <= 0 || exit_) return;
    kill(pid_, number);
    if (waitForExit(limit)) return;
    kill(pid_, SIGKILL);
    waitForExit(limit);
}

std::string ChildProcess::output() const {
    return readFile(log_);
}

} // namespace harness
