// perf probe places the uprobes through tracefs; perf record is told to enable its events
// through a control fifo and answers on another.
#include "play/TickProbes.h"

#include "play/PerfOutput.h"
#include "support/desktop/Process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace play {

// Each prefix is a mangled name up to the E that closes its scope; the parameter types would
// follow, so a changed parameter list still matches, while a renamed class or method does not.
std::vector<Probe> playProbes() {
    // The present's end: the backend has written the frame's request to the X server.
    return {{"tick", "_ZN6Tform111Timer1TimerE", false},
            {"box", "_ZN3vcl7ShowBoxE", false},
            {"present", "_ZN7backend10SdlBackend9sendFrameE", true}};
}

std::vector<Probe> soundProbes() {
    return {{"effect", "_ZN7backend8SdlAudio10playEffectE", false}};
}

// Finds every symbol before placing anything, so a missing one leaves nothing to remove. An empty
// group_ is what ready() reads as failure.
TickProbes::TickProbes(const std::string& binary, const std::vector<Probe>& probes) {
    const harness::CommandResult nm = harness::runCommand({"nm", binary});
    std::vector<std::string> symbols;
    for (const Probe& probe : probes) {
        symbols.push_back(findSymbol(nm.out, probe.symbolPrefix));
        if (symbols.back().empty()) {
            error_ = "no symbol for the probe " + probe.name + ": no probes";
            return;
        }
    }
    // perf places its probes through tracefs, which some systems do not mount by themselves.
    if (access("/sys/kernel/tracing/uprobe_events", F_OK) != 0 &&
        mount("nodev", "/sys/kernel/tracing", "tracefs", 0, nullptr) != 0) {
        error_ = "tracefs is not mounted and cannot be: no probes";
        return;
    }
    // The process id keeps benches running at once out of each other's groups. Set before the
    // first probe is placed, so that remove() can clear a half-placed set.
    group_ = "palumek_bench_" + std::to_string(getpid());
    for (size_t i = 0; i < probes.size(); ++i) {
        const std::string definition = group_ + ":" + probes[i].name + "=" + symbols[i] +
                                       (probes[i].atReturn ? "%return" : "");
        const harness::CommandResult placed = harness::runCommand(
            {"perf", "probe", "-q", "-x", binary, "--no-demangle", "-a", definition},
            std::chrono::seconds(60));
        if (placed.exitCode != 0) {
            error_ = "perf probe failed: no probes";
            remove();
            return;
        }
        // perf adds __return to the event name of a return probe, and the recording must ask for
        // it by that full name.
        events_.push_back(group_ + ":" + probes[i].name + (probes[i].atReturn ? "__return" : ""));
    }
}

TickProbes::~TickProbes() {
    remove();
}

// Deletes the whole group by wildcard, then empties group_, which turns ready() false and makes a
// second call do nothing.
void TickProbes::remove() {
    if (group_.empty()) return;
    harness::runCommand({"perf", "probe", "-q", "-d", group_ + ":*"}, std::chrono::seconds(30));
    group_.clear();
    events_.clear();
}

ProbeRecording::ProbeRecording(const TickProbes& probes, const std::string& folder)
    : data_(folder + "/perf.data") {
    const std::string control = folder + "/perf.ctl", ack = folder + "/perf.ack";
    // Runs share the scratch folder, and mkfifo fails on a path that exists, so the last run's
    // fifos go first.
    unlink(control.c_str());
    unlink(ack.c_str());
    if (mkfifo(control.c_str(), 0600) != 0 || mkfifo(ack.c_str(), 0600) != 0) return;
    // -D -1 starts perf with its events off until told otherwise; -a records system-wide, as the
    // game does not exist yet. CLOCK_MONOTONIC is also the clock sound-onset.c prints its onsets
    // in.
    std::vector<std::string> command = {"perf",      "record",
                                        "-q",        "-a",
                                        "-D",        "-1",
                                        "--control", "fifo:" + control + "," + ack,
                                        "-k",        "CLOCK_MONOTONIC",
                                        "-e",        "sched:sched_process_exec"};
    for (const std::string& event : probes.events()) {
        command.push_back("-e");
        command.push_back(event);
    }
    command.push_back("-o");
    command.push_back(data_);
    harness::ChildOptions options;
    options.log = folder + "/perf.log";
    perf_ = std::make_unique<harness::ChildProcess>(command, options);
    // Opened for reading and writing, so that neither open waits for perf's side.
    const int controlFd = open(control.c_str(), O_RDWR | O_CLOEXEC);
    const int ackFd = open(ack.c_str(), O_RDWR | O_CLOEXEC);
    if (controlFd >= 0 && ackFd >= 0 && write(controlFd, "enable\n", 7) == 7) {
        std::string reply;
        pollfd entry{ackFd, POLLIN, 0};
        // This side holds a write end of the ack fifo too, so perf's death brings no end of file;
        // only the 20 s timeout ends the wait then. The reply may come in pieces, hence the loop
        // up to the newline.
        while (reply.find('\n') == std::string::npos) {
            const int ready = poll(&entry, 1, 20000);
            if (ready < 0 && errno == EINTR) continue;
            char buffer[64];
            // A timeout or a failed poll counts as nothing read and leaves the loop with the reply
            // incomplete.
            const ssize_t got = ready > 0 ? read(ackFd, buffer, sizeof buffer) : 0;
            if (got <= 0) break;
            reply.append(buffer, static_cast<size_t>(got));
        }
        // Only the start is compared, so whatever follows the ack does not matter.
        started_ = reply.rfind("ack", 0) == 0;
    }
    if (controlFd >= 0) close(controlFd);
    if (ackFd >= 0) close(ackFd);
}

ProbeRecording::~ProbeRecording() {
    stop();
}

void ProbeRecording::stop() {
    // perf_ is null when the fifos could not be made. SoundBench stops the recording itself before
    // reading it, and the destructor comes here again.
    if (perf_) perf_->stop(SIGINT, std::chrono::seconds(30));
}

// Call after stop(): perf.data is complete only once perf has ended.
std::string ProbeRecording::script() {
    const harness::CommandResult lines = harness::runCommand(
        {"perf", "script", "-i", data_, "-F", "pid,time,event,trace"}, std::chrono::seconds(120));
    return lines.out;
}

} // namespace play
