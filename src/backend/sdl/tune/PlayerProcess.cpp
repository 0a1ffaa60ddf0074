// Starting the player as the game's own program again, and reading what it says. Any
// program that plays tunes through this file can be their player: started through
// /proc/self/exe with kPlayerFlag, it plays the tune before its own main would run, so
// that the player is always the very build of the program that asks for it.
#include "backend/sdl/tune/PlayerProcess.h"
#include "backend/sdl/tune/Lines.h"
#include "backend/sdl/tune/PlayerLimits.h"
#include "backend/sdl/tune/PlayerProtocol.h"
#include "backend/sdl/tune/TunePlayer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace backend::tune {

namespace {

// Every descriptor the player gets is moved above its fixed places first, so that no
// copy to one of them overwrites another that is still to be copied.
constexpr int kAboveFixedFds = 10;

// Called by the C library with the program's arguments before main.
__attribute__((constructor)) void playTheTuneWhenAsked(int argc, char** argv, char** /*env*/) {
    if (argc != 7 || std::strcmp(argv[1], kPlayerFlag) != 0) return;
    PlayerStart start;
    start.type = static_cast<int>(std::strtol(argv[2], nullptr, 10));
    start.offset = std::strtoll(argv[3], nullptr, 10);
    start.size = std::strtoll(argv[4], nullptr, 10);
    start.game = static_cast<pid_t>(std::strtol(argv[5], nullptr, 10));
    start.name = argv[6];
    runTunePlayer(start);
}

// The sanitizers' options for a player of a build with AddressSanitizer: its limits on
// memory, allocations that fail as they would under a limit, and no leak check (the
// player is killed, and the filter forbids the checker's own process).
std::vector<std::string> playerEnvironment() {
    std::vector<std::string> out;
    std::string asan = "ASAN_OPTIONS=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "ASAN_OPTIONS=", 13) == 0)
            asan = std::string(*entry) + ":";
        else
            out.emplace_back(*entry);
    }
    if (builtWithAddressSanitizer()) {
        asan += "detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=" +
                std::to_string(kSanitizedAllocationMb) +
                ":hard_rss_limit_mb=" + std::to_string(kSanitizedResidentMb);
    }
    if (asan != "ASAN_OPTIONS=") out.push_back(asan);
    return out;
}

int64_t steadyNowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int dupAbove(int fd) {
    return fcntl(fd, F_DUPFD_CLOEXEC, kAboveFixedFds);
}

void closeAll(std::initializer_list<int> fds) {
    for (int fd : fds)
        if (fd >= 0) close(fd);
}

// posix_spawn with the player's descriptors in their places and the signals as a new
// program has them; 0 or the error number.
int spawnPlayer(pid_t& pid, int tune, int commands, int answers, std::vector<std::string> args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, tune, kTuneFd);
    posix_spawn_file_actions_adddup2(&actions, commands, kCommandFd);
    posix_spawn_file_actions_adddup2(&actions, answers, kAnswerFd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t every;
    sigemptyset(&none);
    sigfillset(&every);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &every);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = playerEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int failed =
        posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed;
}

} // namespace

// The player is started on the reader's thread: posix_spawn waits until the new process
// has started the program again, which on a busy machine may wait for the scheduler
// far longer than a tick.
std::unique_ptr<PlayerProcess> PlayerProcess::start(int tuneFd, const TuneStart& where,
                                                    int64_t size, const std::string& name,
                                                    std::function<void()> wake,
                                                    std::string& error) {
    std::array<int, 2> commands = {-1, -1};
    std::array<int, 2> answers = {-1, -1};
    if (pipe2(commands.data(), O_CLOEXEC) != 0 || pipe2(answers.data(), O_CLOEXEC) != 0) {
        error = std::string("no pipe for the tune's player: ") + std::strerror(errno);
        closeAll({commands[0], commands[1]});
        return nullptr;
    }
    // The player's ends, above its fixed places; the spawn closes them.
    const std::array<int, 3> playerEnds = {dupAbove(tuneFd), dupAbove(commands[0]),
                                           dupAbove(answers[1])};
    closeAll({commands[0], answers[1]});
    if (playerEnds[0] < 0 || playerEnds[1] < 0 || playerEnds[2] < 0) {
        error = std::string("no descriptor for the tune's player: ") + std::strerror(errno);
        closeAll({playerEnds[0], playerEnds[1], playerEnds[2], commands[1], answers[0]});
        return nullptr;
    }
    std::vector<std::string> args = {std::string(program_invocation_short_name) + "-tune-player",
                                     kPlayerFlag,
                                     std::to_string(where.type),
                                     std::to_string(where.offset),
                                     std::to_string(size),
                                     std::to_string(getpid()),
                                     name};
    std::unique_ptr<PlayerProcess> player(
        new PlayerProcess(commands[1], answers[0], std::move(wake)));
    try {
        player->reader_ = std::thread([process = player.get(), playerEnds, args = std::move(args)] {
            process->spawn(playerEnds, args);
        });
    } catch (const std::system_error& failure) {
        error = std::string("no thread for the tune's player: ") + failure.what();
        closeAll({playerEnds[0], playerEnds[1], playerEnds[2]});
        return nullptr;
    }
    return player;
}

PlayerProcess::PlayerProcess(int commandFd, int answerFd, std::function<void()> wake)
    : startedAtUs_(steadyNowUs()), commandFd_(commandFd), answerFd_(answerFd),
      wake_(std::move(wake)) {}

void PlayerProcess::spawn(std::array<int, 3> playerEnds, std::vector<std::string> args) {
    pid_t pid = 0;
    const int failed =
        spawnPlayer(pid, playerEnds[0], playerEnds[1], playerEnds[2], std::move(args));
    closeAll({playerEnds[0], playerEnds[1], playerEnds[2]});
    if (failed != 0) {
        std::fprintf(stderr, "%s: the tune's player could not be started: %s\n",
                     program_invocation_short_name, std::strerror(failed));
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        pid_ = failed == 0 ? pid : 0;
        if (closing_ && pid_ > 0) ::kill(pid_, SIGKILL); // closed while it started
        spawned_ = true;
    }
    spawnDone_.notify_all();
    readAnswers(failed == 0);
}

PlayerProcess::~PlayerProcess() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        closing_ = true;
        if (pid_ > 0) ::kill(pid_, SIGKILL);
    }
    close(commandFd_);
    // The player is gone, and with it the pipe's last writer: the reader sees its end.
    if (reader_.joinable()) reader_.join();
    close(answerFd_);
    while (pid_ > 0 && waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void PlayerProcess::kill() {
    std::lock_guard<std::mutex> guard(lock_);
    if (pid_ > 0) ::kill(pid_, SIGKILL);
}

// A tune closed while its player still starts waits for the start: until then this
// process holds a copy of the tune's file, and a closed tune lets go of its file.
void PlayerProcess::end() {
    std::unique_lock<std::mutex> guard(lock_);
    closing_ = true;
    spawnDone_.wait(guard, [this] { return spawned_ || answers_.gone; });
    if (pid_ > 0) ::kill(pid_, SIGKILL);
}

bool PlayerProcess::gone() const {
    std::lock_guard<std::mutex> guard(lock_);
    return answers_.gone;
}

bool PlayerProcess::tell(const std::string& command) {
    // A player that has ended leaves a pipe with no reader: the write fails (SIGPIPE
    // is ignored by the game, or blocked here) instead of ending the game.
    sigset_t pipeSignal;
    sigset_t before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    const bool told = writeLine(commandFd_, command);
    timespec none{};
    if (!told) sigtimedwait(&pipeSignal, nullptr, &none); // the pending SIGPIPE, if any
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return told;
}

PlayerProcess::Answers PlayerProcess::answers() const {
    std::lock_guard<std::mutex> guard(lock_);
    return answers_;
}

void PlayerProcess::readAnswers(bool started) {
    LineReader lines(answerFd_);
    while (started && lines.fill()) {
        while (std::optional<std::string> line = lines.next())
            heard(*line);
        wake_();
    }
    // A player that refused has said why; one that ends unasked, and was not ended by
    // the game, was ended by a limit or a crash.
    bool unasked = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        answers_.gone = true;
        unasked = started && !closing_ && answers_.phase != Phase::Refused;
        if (answers_.phase == Phase::Opening) answers_.phase = Phase::Refused;
    }
    if (unasked) {
        std::fprintf(stderr, "%s: the tune's player ended before the tune did\n",
                     program_invocation_short_name);
    }
    // After a close too: the game then reaps the player, which no longer holds it up.
    wake_();
}

void PlayerProcess::heard(const std::string& line) {
    const auto value = [&line](size_t at) { return std::strtoll(line.c_str() + at, nullptr, 10); };
    std::lock_guard<std::mutex> guard(lock_);
    if (line.rfind("opened ", 0) == 0 && answers_.phase == Phase::Opening) {
        answers_.phase = Phase::Opened;
        answers_.lengthMs = std::max<int64_t>(0, value(7));
    } else if (line.rfind("ended ", 0) == 0) {
        answers_.endedPlay = static_cast<int>(value(6));
    } else if (line.rfind("refused ", 0) == 0 && answers_.phase == Phase::Opening) {
        answers_.phase = Phase::Refused;
        std::fprintf(stderr, "%s: the tune is not played: %s\n", program_invocation_short_name,
                     line.c_str() + 8);
    }
}

} // namespace backend::tune
