// Test base: the SDL backend with dummy video and SDL's disk audio driver, which writes
// everything the effects' device plays to a file in the test's scratch directory, and
// what the tune's player plays to a pipe beside it.
#pragma once

#include "backend/sdl/SdlBackend.h"
#include "support/desktop/TuneCapture.h"
#include "support/headless/TempDir.h"
#include "support/headless/ToneAnalysis.h"

#include <gtest/gtest.h>

#include <memory>

namespace harness {

class DiskAudioTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override { backend_.reset(); }

    // Waits until the device has played this much more than it had when called.
    void letPlay(double seconds);
    // The same for the tune's player.
    void letTunePlay(double seconds);
    // Ends the backend (which closes the capture file) and reads what was played.
    Capture finishCapture();
    // Ends the backend (and with it the tune's players) and gives what they played.
    Capture finishTuneCapture();

    TempDir dir_;
    std::string capturePath_;
    std::unique_ptr<TuneCapture> tuneCapture_;
    std::unique_ptr<backend::Backend> backend_;
};

} // namespace harness
