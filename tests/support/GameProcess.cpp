// Starting the game with a changed environment and waiting for it with a pidfd.
#include "support/GameProcess.h"

#include "support/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {

// Forks the game with its output sent to a log file and keeps track of the child until its end is
// known. The constructor runs on both sides of the fork: the parent returns at once with `pid_`,
// while the child sets up its environment, streams and folder and ends in exec or `_exit`. The
// status from the first successful wait stays in `exit_`, which `running`, `signal` and the
// destructor check before they touch the pid.
GameProcess::GameProcess(const Environment& environment, const std::string& folder,
                         const std::vector<int>& closedStreams) {
    log_ = folder + "/game-output.log";
    pid_ = fork();
    if (pid_ != 0) return;
    for (const auto& [name, value] : environment) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    // Opened before the chdir, so a relative `folder` means the same path here as in `output()`.
    const int out = open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || in < 0 || chdir(folder.c_str()) != 0) _exit(126);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    // A descriptor of 0 to 2 is itself a standard stream and has to stay open.
    if (in > STDERR_FILENO) close(in);
    if (out > STDERR_FILENO) close(out);
    // Closed last, because the dup2 calls above would open these streams again.
    for (const int stream : closedStreams)
        close(stream);
    execl(kGameBinary, kGameBinary, static_cast<char*>(nullptr));
    _exit(127);
}

GameProcess::~GameProcess() {
    if (pid_ > 0 && !exit_) harness::stopChild(pid_);
}

bool GameProcess::running() {
    return pid_ > 0 && !exit_ && !waitForExit(std::chrono::milliseconds(0));
}

void GameProcess::signal(int number) {
    if (pid_ > 0 && !exit_) kill(pid_, number);
}

std::optional<GameExit> GameProcess::waitForExit(std::chrono::milliseconds limit) {
    if (exit_ || pid_ <= 0) return exit_;
    int status = 0;
    if (!harness::waitForExit(pid_, limit, &status)) return std::nullopt;
    GameExit result;
    result.exited = WIFEXITED(status);
    // A game killed by SIGKILL gives `exited` false and `code` 9.
    result.code = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    exit_ = result;
    return exit_;
}

std::string GameProcess::output() const {
    std::ifstream file(log_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

GameExit waitForEnd(GameProcess& game, std::chrono::milliseconds limit) {
    const std::optional<GameExit> end = game.waitForExit(limit);
    EXPECT_TRUE(end.has_value()) << "the game did not end\n" << game.output();
    return end.value_or(GameExit{});
}

void expectCleanExit(const GameProcess& game, const GameExit& end) {
    EXPECT_TRUE(end.exited) << "ended by signal " << end.code << "\n" << game.output();
    EXPECT_EQ(end.code, 0) << game.output();
}

} // namespace harness
