// The installed program on a bare X server: its window's class is the desktop entry's.
#include "install/InstalledTree.h"
#include "install/MapWatcher.h"

#include "sdl_backend/Process.h"
#include "sdl_backend/TempDir.h"
#include "sdl_backend/XProbe.h"
#include "sdl_backend/XvfbServer.h"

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
    if (!testing_support::haveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const fs::path& prefix = install_test::installedPrefix();
    ASSERT_FALSE(prefix.empty()) << install_test::installError();
    const install_test::DesktopEntry entry =
        install_test::readDesktopEntry(prefix / "share/applications/palumek.desktop");
    ASSERT_EQ(entry.keys.count("StartupWMClass"), 1u);
    const std::string wanted = entry.keys.at("StartupWMClass");

    testing_support::XvfbServer server(1024, 768);
    ASSERT_TRUE(server.running()) << server.error();
    install_test::MapWatcher watcher;
    ASSERT_TRUE(watcher.connected()) << "cannot connect to " << server.display();

    // Started from a folder of its own, as from a menu: it needs nothing beside it.
    testing_support::TempDir folder;
    const pid_t pid = startProgram(prefix / "bin/palumek", folder.path());
    ASSERT_GT(pid, 0);
    const install_test::MappedWindow window = watcher.nextMapped(20s);
    if (window.id == 0) testing_support::stopChild(pid);
    ASSERT_NE(window.id, 0u) << "the game showed no window; it said:\n"
                             << testing_support::readFile(folder.file("output.txt"));

    // Docks match both halves of WM_CLASS against StartupWMClass.
    EXPECT_EQ(window.className, wanted);
    EXPECT_EQ(window.instanceName, wanted);
    // The task bar shows the window's title under the entry's name.
    testing_support::XProbe probe;
    ASSERT_TRUE(probe.connected());
    EXPECT_EQ(probe.windowTitle(window.id).rfind(entry.keys.at("Name"), 0), 0u)
        << probe.windowTitle(window.id);

    // Closed the way a window manager closes it, the game ends cleanly.
    ASSERT_TRUE(probe.sendDeleteRequest(window.id));
    int status = 0;
    const bool ended = testing_support::waitForExit(pid, 10s, &status);
    if (!ended) testing_support::stopChild(pid);
    ASSERT_TRUE(ended) << "the game did not end when its window was closed";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << "; it said:\n"
        << testing_support::readFile(folder.file("output.txt"));
}

} // namespace
