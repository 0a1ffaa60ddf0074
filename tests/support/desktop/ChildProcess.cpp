// fork and exec with the child's environment, folder and streams set up in between;
// the waits go through harness::waitForExit (a pidfd).
#include "support/desktop/ChildProcess.h"

#include "support/desktop/Process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {

ChildProcess::ChildProcess(const std::vector<std::string>& command, const ChildOptions& options)
    : log_(options.log) {
    if (command.empty()) return;
    std::vector<char*> args;
    for (const std::string& word : command)
        args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ != 0) return;
    for (const auto& [name, value] : options.environment) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    const std::string out = options.log.empty() ? "/dev/null" : options.log;
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int inFd = open("/dev/null", O_RDONLY);
    if (outFd < 0 || inFd < 0) _exit(126);
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(126);
    dup2(inFd, STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    dup2(outFd, STDERR_FILENO);
    if (inFd > STDERR_FILENO) close(inFd);
    if (outFd > STDERR_FILENO) close(outFd);
    for (const int stream : options.closedStreams)
        close(stream);
    execvp(args[0], args.data());
    _exit(127);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !exit_) stopChild(pid_);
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
    if (!harness::waitForExit(pid_, limit, &status)) return std::nullopt;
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
    std::ifstream file(log_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace harness
