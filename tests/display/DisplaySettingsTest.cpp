// The display-settings calls on a screen with a fake list of modes: what the
// enumeration fills in, and which requests change the screen.
#include "win/DisplaySettings.h"
#include "backend/headless/HeadlessBackend.h"
#include "win/Session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using backend::DisplayMode;

// The screen starts at 1024 x 768, the second of the listed modes.
const std::vector<DisplayMode> kModes = {
    {1280, 1024, 16, 75, 2},
    {1024, 768, 32, 60, 0},
    {800, 600, 16, 72, 1},
    {800, 768, 32, 60, 0},
};

class DisplaySettingsTest : public ::testing::Test {
  protected:
    DisplaySettingsTest() : screen_(1024, 768) {
        screen_.setDisplayModes(kModes);
        session_.emplace(screen_, nullptr);
    }

    backend::HeadlessBackend screen_;
    std::optional<win::Session> session_;
};

// A record full of a pattern, so that what a call leaves alone shows.
DEVMODEA patterned() {
    DEVMODEA mode;
    std::memset(&mode, 0x5A, sizeof mode);
    return mode;
}

constexpr uint32_t kModeFields =
    DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;

TEST_F(DisplaySettingsTest, EnumerationFillsTheListedModeOrNothing) {
    struct Case {
        const char* device;
        uint32_t number;
        std::optional<DisplayMode> filled; // nothing: the call fails and leaves the record
    };
    const Case cases[] = {
        {nullptr, 0, kModes[0]},
        {nullptr, 2, kModes[2]},
        {nullptr, 3, kModes[3]},
        {nullptr, ENUM_CURRENT_SETTINGS, kModes[1]},
        {nullptr, 4, std::nullopt},
        {nullptr, 1000, std::nullopt},
        {"\\\\.\\DISPLAY2", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode number " + std::to_string(c.number) +
                     (c.device ? " of a named device" : ""));
        DEVMODEA mode = patterned();
        const DEVMODEA before = mode;
        const int result = EnumDisplaySettingsA(c.device, c.number, &mode);
        if (!c.filled) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(std::memcmp(&mode, &before, sizeof mode), 0);
            continue;
        }
        EXPECT_NE(result, 0);
        EXPECT_EQ(mode.dmPelsWidth, uint32_t(c.filled->width));
        EXPECT_EQ(mode.dmPelsHeight, uint32_t(c.filled->height));
        EXPECT_EQ(mode.dmBitsPerPel, uint32_t(c.filled->bitsPerPixel));
        EXPECT_EQ(mode.dmDisplayFrequency, uint32_t(c.filled->refreshHz));
        EXPECT_EQ(mode.dmDisplayFlags, c.filled->flags);
        EXPECT_EQ(mode.dmFields, kModeFields);
        // The caller's own fields stay as they were.
        EXPECT_EQ(mode.dmSize, before.dmSize);
        EXPECT_EQ(mode.dmDriverExtra, before.dmDriverExtra);
    }
}

TEST_F(DisplaySettingsTest, WithoutAMachineNothingIsEnumerated) {
    session_.reset();
    DEVMODEA mode = patterned();
    EXPECT_EQ(EnumDisplaySettingsA(nullptr, 0, &mode), 0);
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_BADPARAM);
}

TEST_F(DisplaySettingsTest, ChangeAsksForTheMarkedSizeAndChecksTheOtherMarkedFields) {
    struct Case {
        const char* what;
        uint32_t fields;
        uint32_t width, height, bits, rate, displayFlags;
        uint32_t flags;
        int32_t result;
        std::optional<std::pair<int, int>> request; // what the screen was asked for
        std::pair<int, int> screenAfter;
    };
    const uint32_t size = DM_PELSWIDTH | DM_PELSHEIGHT;
    const Case cases[] = {
        {"a listed size",
         size,
         800,
         600,
         0,
         0,
         0,
         0,
         DISP_CHANGE_SUCCESSFUL,
         {{800, 600}},
         {800, 600}},
        {"the size in use",
         size,
         1024,
         768,
         0,
         0,
         0,
         0,
         DISP_CHANGE_SUCCESSFUL,
         {{1024, 768}},
         {1024, 768}},
        {"a size not listed",
         size,
         1234,
         567,
         0,
         0,
         0,
         0,
         DISP_CHANGE_BADMODE,
         {{1234, 567}},
         {1024, 768}},
        {"the width alone: the height in use",
         DM_PELSWIDTH,
         800,
         600,
         0,
         0,
         0,
         0,
         DISP_CHANGE_SUCCESSFUL,
         {{800, 768}},
         {800, 768}},
        {"unmarked depth and rate are not looked at",
         size,
         800,
         600,
         8,
         30,
         7,
         0,
         DISP_CHANGE_SUCCESSFUL,
         {{800, 600}},
         {800, 600}},
        {"a marked depth the size has",
         size | DM_BITSPERPEL,
         800,
         600,
         16,
         0,
         0,
         0,
         DISP_CHANGE_SUCCESSFUL,
         {{800, 600}},
         {800, 600}},
        {"a marked depth the size lacks",
         size | DM_BITSPERPEL,
         800,
         600,
         32,
         0,
         0,
         0,
         DISP_CHANGE_BADMODE,
         std::nullopt,
         {1024, 768}},
        {"a marked rate the size lacks",
         size | DM_DISPLAYFREQUENCY,
         800,
         600,
         0,
         60,
         0,
         0,
         DISP_CHANGE_BADMODE,
         std::nullopt,
         {1024, 768}},
        {"marked flags the size lacks",
         size | DM_DISPLAYFLAGS,
         800,
         600,
         0,
         0,
         0,
         0,
         DISP_CHANGE_BADMODE,
         std::nullopt,
         {1024, 768}},
        {"a mode as enumerated",
         kModeFields,
         800,
         600,
         16,
         72,
         1,
         0,
         DISP_CHANGE_SUCCESSFUL,
         {{800, 600}},
         {800, 600}},
        {"flags other than 0",
         size,
         800,
         600,
         0,
         0,
         0,
         2,
         DISP_CHANGE_BADFLAGS,
         std::nullopt,
         {1024, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backend::HeadlessBackend screen(1024, 768);
        screen.setDisplayModes(kModes);
        session_.reset();
        std::optional<win::Session> session(std::in_place, screen, nullptr);
        DEVMODEA mode = patterned();
        mode.dmSize = sizeof(DEVMODEA);
        mode.dmDriverExtra = 0;
        mode.dmFields = c.fields;
        mode.dmPelsWidth = c.width;
        mode.dmPelsHeight = c.height;
        mode.dmBitsPerPel = c.bits;
        mode.dmDisplayFrequency = c.rate;
        mode.dmDisplayFlags = c.displayFlags;
        EXPECT_EQ(ChangeDisplaySettingsA(&mode, c.flags), c.result);
        std::vector<std::pair<int, int>> requests;
        if (c.request) requests.push_back(*c.request);
        EXPECT_EQ(screen.modeRequests(), requests);
        auto current = screen.currentDisplayMode();
        ASSERT_TRUE(current.has_value());
        EXPECT_EQ(std::pair(current->width, current->height), c.screenAfter);
        session.reset();
        session_.emplace(screen_, nullptr);
    }
}

TEST_F(DisplaySettingsTest, NoRecordIsABadParameter) {
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_BADPARAM);
    EXPECT_TRUE(screen_.modeRequests().empty());
}

TEST_F(DisplaySettingsTest, AWatcherSeesEachRecordBeforeItIsActedOn) {
    std::vector<std::pair<uint32_t, uint32_t>> seen; // width, flags
    win::watchDisplayChanges([&](const DEVMODEA& mode, uint32_t flags) {
        EXPECT_EQ(screen_.modeRequests().size(), seen.size());
        seen.emplace_back(mode.dmPelsWidth, flags);
    });
    DEVMODEA mode{};
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = 800;
    mode.dmPelsHeight = 600;
    ChangeDisplaySettingsA(&mode, 0);
    ChangeDisplaySettingsA(&mode, 4);
    win::watchDisplayChanges({});
    ChangeDisplaySettingsA(&mode, 0);
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{800, 0}, {800, 4}}));
    EXPECT_EQ(screen_.modeRequests().size(), 2u);
}

} // namespace
