// Test base: a private Xvfb of a given size and the SDL backend on it, window shown.
#pragma once

#include "backend/sdl/SdlBackend.h"
#include "support/desktop/BackendEvents.h"
#include "support/desktop/ScreenWatch.h"
#include "support/desktop/XvfbServer.h"
#include "support/headless/ProgramName.h"

#include <gtest/gtest.h>

#include <memory>

namespace harness {

inline constexpr const char* kWindowClass = kProgramName;
inline constexpr const char* kWindowTitle = "Palu-Mek test window";
// How long an event the test caused may take to come: reached at once when the backend
// works, and long enough for a loaded machine with two cores to deliver it.
inline constexpr std::chrono::seconds kEventLimit{20};

class XvfbBackendTest : public ::testing::Test {
  protected:
    // Starts the server; the test is skipped only when Xvfb is not installed.
    void startServer(int width, int height);
    // Starts the backend on it, with SDL's X11 video and no sound device.
    void startBackend();
    // Opens and shows the window, and waits until it is on screen (first Exposed).
    void showWindow(const backend::IconImage* icon = nullptr);
    void TearDown() override;

    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<backend::Backend> backend_;
    std::unique_ptr<ScreenWatch> probe_;
    unsigned long window_ = 0;
};

} // namespace harness
