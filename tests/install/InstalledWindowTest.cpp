// The installed program on a bare X server: its window's class is the desktop entry's.
#include "support/desktop/ChildProcess.h"
#include "support/desktop/InstalledTree.h"
#include "support/desktop/ScreenWatch.h"

#include "support/desktop/Process.h"
#include "support/desktop/XvfbServer.h"
#include "support/headless/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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
    harness::ChildOptions options;
    options.environment = {{"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}};
    options.folder = folder.path();
    options.log = folder.file("output.txt");
    harness::ChildProcess game({(prefix / PALUMEK_BINDIR / "palumek").string()}, options);
    ASSERT_TRUE(game.started());
    const harness::MappedWindow window = watcher.nextMapped(20s);
    ASSERT_NE(window.id, 0u) << "the game showed no window; it said:\n" << game.output();

    // Docks match both halves of WM_CLASS against StartupWMClass.
    EXPECT_EQ(window.className, wanted);
    EXPECT_EQ(window.instanceName, wanted);
    // The task bar shows the window's title under the entry's name.
    EXPECT_EQ(watcher.windowTitle(window.id).rfind(entry.keys.at("Name"), 0), 0u)
        << watcher.windowTitle(window.id);

    // Closed the way a window manager closes it, the game ends cleanly.
    ASSERT_TRUE(watcher.requestClose(window.id));
    const std::optional<harness::ProcessExit> end = game.waitForExit(10s);
    ASSERT_TRUE(end.has_value()) << "the game did not end when its window was closed";
    EXPECT_TRUE(end->exited && end->code == 0)
        << (end->exited ? "exit " : "signal ") << end->code << "; it said:\n"
        << game.output();
}

} // namespace
