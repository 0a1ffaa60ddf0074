// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP) while the prize tune
// plays: the program ends with exit code 0 and closes the tune on its way out.
#include "support/desktop/Process.h"
#include "support/desktop/TuneFormats.h"
#include "support/headless/TempDir.h"
#include "support/headless/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

struct EndSignal {
    const char* name;
    int number;
};

void PrintTo(const EndSignal& row, std::ostream* out) {
    *out << row.name;
}

// The probe program, started in `folder` with its output on a pipe.
class Probe {
  public:
    explicit Probe(const std::string& folder) {
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
        // SDL's disk driver wants a regular file: newer SDL refuses /dev/null.
        const std::string audioFile = folder + "/audio.raw";
        pid_ = fork();
        if (pid_ == 0) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", audioFile.c_str(), 1);
            const int quiet = open("/dev/null", O_WRONLY);
            if (chdir(folder.c_str()) != 0 || quiet < 0) _exit(126);
            dup2(pipeEnds[1], STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO); // the disk driver's greeting
            execl(SIGNAL_PROBE, SIGNAL_PROBE, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }
    ~Probe() {
        if (pid_ > 0 && !ended_) harness::stopChild(pid_);
        if (output_ >= 0) close(output_);
    }

    // The next line it prints, or "" when none comes within the limit.
    std::string readLine(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        std::string line;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd ready{output_, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                return "";
            char c;
            if (read(output_, &c, 1) != 1) return "";
            if (c == '\n') return line;
            line += c;
        }
    }

    void signal(int number) { kill(pid_, number); }

    // The exit status once it has ended within the limit.
    std::optional<int> waitForEnd(std::chrono::milliseconds limit) {
        int status = 0;
        if (!harness::waitForExit(pid_, limit, &status)) return std::nullopt;
        ended_ = true;
        return status;
    }

    bool started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool ended_ = false;
};

class SignalEnd : public ::testing::TestWithParam<EndSignal> {};

TEST_P(SignalEnd, EndsWithCodeZeroAndTheTuneClosed) {
    if (!harness::haveProgram("lame")) GTEST_SKIP() << "lame is not installed";
    harness::TempDir dir;
    ASSERT_EQ(harness::makeToneMp3(dir.file("premio.mp3"), 22050, 440, 10), "");

    Probe probe(dir.path());
    ASSERT_TRUE(probe.started());
    ASSERT_EQ(probe.readLine(10s), "playing");
    probe.signal(GetParam().number);
    const std::optional<int> status = probe.waitForEnd(10s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    if (WIFEXITED(*status)) {
        EXPECT_EQ(WEXITSTATUS(*status), 0);
    }
    EXPECT_EQ(probe.readLine(1s), "closed 1 held 0");
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnd,
                         ::testing::Values(EndSignal{"SIGTERM", SIGTERM},
                                           EndSignal{"SIGINT", SIGINT},
                                           EndSignal{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
