// Reads the text files of /proc; a thread or process that goes meanwhile counts as 0.
#include "support/desktop/ProcReadings.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace harness {

namespace {

// Turns the text files under /proc into numbers and names, for a whole process or thread by
// thread. The per-thread readers list the process's task folder and read one small file for each
// entry, while keyedValue() picks single lines out of status files. Nothing is kept between calls,
// so a caller measuring a span takes a reading, waits, and passes it to contextSwitchesSince().
// Each reading is a series of separate file reads, not one snapshot.
std::string taskFolder(pid_t pid) {
    return "/proc/" + std::to_string(pid) + "/task";
}

// The value of the first line of the file that starts with `key`.
std::optional<uint64_t> keyedValue(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The key must stand at the very start of the line: "voluntary_ctxt_switches:" would
        // otherwise also be found inside "nonvoluntary_ctxt_switches:".
        if (line.compare(0, key.size(), key) != 0) continue;
        std::istringstream rest(line.substr(key.size()));
        uint64_t value = 0;
        if (rest >> value) return value;
        return std::nullopt;
    }
    return std::nullopt;
}

template <typename Each> uint64_t sumOverThreads(pid_t pid, Each each) {
    uint64_t sum = 0;
    std::error_code error;
    // With the error code given, a process that is gone yields an empty listing instead of an
    // exception, and the sum stays 0.
    for (const auto& entry : std::filesystem::directory_iterator(taskFolder(pid), error))
        sum += each(entry.path().string());
    return sum;
}

uint64_t sleepsIn(const std::string& status) {
    return keyedValue(status, "voluntary_ctxt_switches:").value_or(0);
}

uint64_t switchesIn(const std::string& status) {
    return sleepsIn(status) + keyedValue(status, "nonvoluntary_ctxt_switches:").value_or(0);
}

// A count read from each live thread's status file.
template <typename Read> std::map<pid_t, uint64_t> byThread(pid_t pid, Read read) {
    std::map<pid_t, uint64_t> counts;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(taskFolder(pid), error)) {
        // The entries of a task folder are named by thread id, so the name converts straight to
        // the map's key.
        const pid_t thread = static_cast<pid_t>(std::stol(entry.path().filename().string()));
        counts[thread] = read(entry.path().string() + "/status");
    }
    return counts;
}

} // namespace

uint64_t cpuNanoseconds(pid_t pid) {
    return sumOverThreads(pid, [](const std::string& task) {
        std::ifstream in(task + "/schedstat");
        uint64_t run = 0;
        // The first number in schedstat is the time spent running; the ones after it are not read.
        return in >> run ? run : 0;
    });
}

std::optional<uint64_t> statusField(pid_t pid, const std::string& name) {
    // The colon is added here, so callers pass the bare name, such as "VmRSS", and a longer name
    // beginning the same way does not match.
    return keyedValue("/proc/" + std::to_string(pid) + "/status", name + ":");
}

uint64_t threadContextSwitches(pid_t pid, pid_t thread) {
    return switchesIn(taskFolder(pid) + "/" + std::to_string(thread) + "/status");
}

std::map<pid_t, uint64_t> contextSwitchesByThread(pid_t pid) {
    return byThread(pid, switchesIn);
}

std::map<pid_t, uint64_t> sleepsByThread(pid_t pid) {
    return byThread(pid, sleepsIn);
}

// With {10: 50} before and {10: 70, 11: 5} now, the result is 20 + 5 = 25.
uint64_t contextSwitchesSince(pid_t pid, const std::map<pid_t, uint64_t>& before) {
    uint64_t sum = 0;
    for (const auto& [thread, now] : contextSwitchesByThread(pid)) {
        const auto then = before.find(thread);
        const uint64_t start = then == before.end() ? 0 : then->second;
        // A count below the earlier one, as when a status file could not be read this time or a
        // new thread got an old id, adds 0; the unsigned difference would wrap to a huge number.
        sum += now >= start ? now - start : 0;
    }
    return sum;
}

std::vector<std::string> threadNames(pid_t pid) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(taskFolder(pid), error)) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        // A thread that ended after the listing has no comm to read and is left out, so there may
        // be fewer names than entries.
        if (std::getline(comm, name)) names.push_back(name);
    }
    return names;
}

std::string threadName(pid_t pid, pid_t thread) {
    std::ifstream comm(taskFolder(pid) + "/" + std::to_string(thread) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string first;
    in >> first;
    return first;
}

} // namespace harness
