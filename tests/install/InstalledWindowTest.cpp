// The installed program on a bare X server: its window's class is the desktop entry's.
#include "support/desktop/InstalledTree.h"
#include "support/desktop/ScreenWatch.h"

#include "support/desktop/Process.h"
#include "support/desktop/XvfbServer.h"
#include "support/headless/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Starts the program in the folder given, its output going to a file there.
pid_t startProgram(const fs::path& program, const fs::path& folder) {
    const std::string log = (folder / "output.txt").string();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

TEST(InstalledWindowTest, WindowClassIsTheDesktopEntrysStartupWMClass) {
    if (!harness::haveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const fs::path& prefix = harness::installedPrefix();
    ASSERT_FALSE(prefix.empty()) << harness::installError();
    const harness::DesktopEntry entry =
        harness::readDesktopEntry(prefix / "share/applications/palumek.desktop");
    ASSERT_EQ(entry.keys.count("StartupWMClass"), 1u);
    const std::string wanted = entry.keys.at("StartupWMClass");

    harness::XvfbServer server(1024, 768);
    ASSERT_TRUE(server.running()) << server.error();
    harness::ScreenWatch watcher;
    ASSERT_TRUE(watcher.connected()) << "cannot connect to " << server.display();

    // Started from a folder of its own, as from a menu: it needs nothing beside it.
    harness::TempDir folder;
    const pid_t pid = startProgram(prefix / PALUMEK_BINDIR / "palumek", folder.path());
    ASSERT_GT(pid, 0);
    const harness::MappedWindow window = watcher.nextMapped(20s);
    if (window.id == 0) harness::stopChild(pid);
    ASSERT_NE(window.id, 0u) << "the game showed no window; it said:\n"
                             << harness::readFile(folder.file("output.txt"));

    // Docks match both halves of WM_CLASS against StartupWMClass.
    EXPECT_EQ(window.className, wanted);
    EXPECT_EQ(window.instanceName, wanted);
    // The task bar shows the window's title under the entry's name.
    EXPECT_EQ(watcher.windowTitle(window.id).rfind(entry.keys.at("Name"), 0), 0u)
        << watcher.windowTitle(window.id);

    // Closed the way a window manager closes it, the game ends cleanly.
    ASSERT_TRUE(watcher.requestClose(window.id));
    int status = 0;
    const bool ended = harness::waitForExit(pid, 10s, &status);
    if (!ended) harness::stopChild(pid);
    ASSERT_TRUE(ended) << "the game did not end when its window was closed";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << "; it said:\n"
        << harness::readFile(folder.file("output.txt"));
}

} // namespace
