// The fixture's steps; each fails the test with the reason when it cannot be done.
#include "support/desktop/XvfbFixture.h"

#include "support/desktop/Process.h"

#include <cstdlib>

namespace harness {

// A skip or a failed ASSERT returns from this function only, so the caller has to check for it
// before taking the next step. The server comes first because it sets DISPLAY, which the probe and
// the backend then connect to.
void XvfbBackendTest::startServer(int width, int height) {
    if (!haveProgram("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    server_ = std::make_unique<XvfbServer>(width, height);
    ASSERT_TRUE(server_->running()) << server_->error();
    probe_ = std::make_unique<ScreenWatch>(XErrors::EndTheTest);
    ASSERT_TRUE(probe_->connected()) << "cannot connect to " << server_->display();
}

void XvfbBackendTest::startBackend() {
    // SDL reads these when it initialises, so they have to be set before the backend is created.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    backend_ = backend::createSdlBackend(error);
    ASSERT_NE(backend_, nullptr) << error;
}

void XvfbBackendTest::showWindow(const backend::IconImage* icon) {
    backend::WindowLook look;
    look.title = kWindowTitle;
    look.windowClass = kWindowClass;
    look.icon = icon;
    const backend::Result<void> opened = backend_->openWindow(look);
    ASSERT_TRUE(opened) << opened.failure().text;
    // Looked up between openWindow and showWindow, so that the window can be caught while it is
    // still unmapped.
    window_ = probe_->findWindowByClass(kWindowClass);
    ASSERT_NE(window_, 0u) << "no top-level window of class " << kWindowClass;
    auto before = probe_->area(window_);
    ASSERT_TRUE(before.has_value());
    EXPECT_FALSE(before->viewable) << "the window shows before showWindow";
    backend_->showWindow();
    ASSERT_TRUE(waitForEvent(*backend_, isKind(backend::Event::Kind::Exposed), kEventLimit))
        << "the window never became visible";
}

// The backend and the probe are clients of the server, so both go before it does.
void XvfbBackendTest::TearDown() {
    backend_.reset();
    probe_.reset();
    server_.reset();
}

} // namespace harness
