// The display-settings calls on a screen with a fake list of modes: what the
// enumeration fills in, and which requests change the screen.
#include "win/DisplaySettings.h"
#include "backend/headless/HeadlessBackend.h"
#include "win/Session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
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

// Fixture with one fake screen and one session on it. session_ is an optional so that a test can
// end the session early with reset().
class DisplaySettingsTest : public ::testing::Test {
  protected:
    DisplaySettingsTest() : screen_(1024, 768) {
        screen_.setDisplayModes(kModes);
        session_.emplace(screen_, nullptr);
    }

    // The session is built on this screen, so screen_ is declared first: members are destroyed in
    // reverse order, and the session goes before the screen it uses.
    backend::HeadlessBackend screen_;
    std::optional<win::Session> session_;
};

// A record full of a pattern, so that what a call leaves alone shows.
DEVMODEA patterned() {
    DEVMODEA mode;
    std::memset(&mode, 0x5A, sizeof mode);
    return mode;
}

// The marks that enumeration must leave in dmFields, 0x7C0000 together. The test compares for
// equality, so a bit left over from the pattern fails it as much as a missing one.
constexpr uint32_t kModeFields =
    DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;

struct EnumerationCase {
    const char* name;
    const char* device;
    uint32_t number;
    std::optional<DisplayMode> filled; // nothing: the call fails and leaves the record
    // PrintToStringParamName makes the test's name from this output, so the row names must be
    // unique and hold letters, digits and underscores alone.
    friend void PrintTo(const EnumerationCase& c, std::ostream* os) { *os << c.name; }
};

// kModes has four entries, so 3 is the last number that succeeds and 4 the first that fails.
// ENUM_CURRENT_SETTINGS gives kModes[1], the entry of the screen's 1024 x 768. The named device
// fails with number 0, which succeeds when the device is null.
const EnumerationCase kEnumerationCases[] = {
    {"First", nullptr, 0, kModes[0]},
    {"Third", nullptr, 2, kModes[2]},
    {"Last", nullptr, 3, kModes[3]},
    {"CurrentSettings", nullptr, ENUM_CURRENT_SETTINGS, kModes[1]},
    {"OnePastTheLast", nullptr, 4, std::nullopt},
    {"Number1000", nullptr, 1000, std::nullopt},
    {"ANamedDevice", "\\\\.\\DISPLAY2", 0, std::nullopt},
};

class Enumeration : public DisplaySettingsTest,
                    public ::testing::WithParamInterface<EnumerationCase> {};

TEST_P(Enumeration, FillsTheListedModeOrNothing) {
    const EnumerationCase& c = GetParam();
    DEVMODEA mode = patterned();
    const DEVMODEA before = mode;
    const int result = EnumDisplaySettingsA(c.device, c.number, &mode);
    if (!c.filled) {
        EXPECT_EQ(result, 0);
        // The whole record is compared with its copy from before the call, so a single changed
        // byte would show. The return keeps the empty c.filled from being read below.
        EXPECT_EQ(std::memcmp(&mode, &before, sizeof mode), 0);
        return;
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

INSTANTIATE_TEST_SUITE_P(ModeNumber, Enumeration, ::testing::ValuesIn(kEnumerationCases),
                         testing::PrintToStringParamName());

TEST_F(DisplaySettingsTest, WithoutAMachineNothingIsEnumerated) {
    // Ends the session while the screen still exists. Number 0, which is found in a running
    // session, now fails, and a change request gives the same result as a null record.
    session_.reset();
    DEVMODEA mode = patterned();
    EXPECT_EQ(EnumDisplaySettingsA(nullptr, 0, &mode), 0);
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_BADPARAM);
}

using Size = std::pair<int, int>;

// A change request: the record's marked fields and values, the call's flags, its result,
// the size the screen was asked for (if any) and the screen's size afterwards.
struct ChangeCase {
    const char* name;
    uint32_t fields;
    uint32_t width, height, bits, rate, displayFlags;
    uint32_t flags;
    int32_t result;
    // Tells two refusals apart. 1234 x 567 is passed to the screen, which turns it down, so there
    // is a request along with kBadMode. A depth of 32 marked for 800 x 600, listed with 16, is
    // refused before the screen is asked, so there is none.
    std::optional<Size> request;
    // With the width alone marked, the height comes from the screen in use: 800 with 768 makes 800
    // x 768, the fourth listed mode, and the record's 600 is passed over.
    Size screenAfter;
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

constexpr uint32_t kSize = DM_PELSWIDTH | DM_PELSHEIGHT;
constexpr Size kStart = {1024, 768};
constexpr Size k800x600 = {800, 600};

constexpr int32_t kDone = DISP_CHANGE_SUCCESSFUL, kBadMode = DISP_CHANGE_BADMODE;
constexpr std::optional<Size> kNoRequest = std::nullopt;

// The record's fields and values: width, height, depth, rate, display flags.
const ChangeCase kChangeCases[] = {
    {"AListedSize", kSize, 800, 600, 0, 0, 0, 0, kDone, k800x600, k800x600},
    {"TheSizeInUse", kSize, 1024, 768, 0, 0, 0, 0, kDone, kStart, kStart},
    {"ASizeNotListed", kSize, 1234, 567, 0, 0, 0, 0, kBadMode, Size{1234, 567}, kStart},
    {"TheWidthAloneWithTheHeightInUse", DM_PELSWIDTH, 800, 600, 0, 0, 0, 0, kDone, Size{800, 768},
     Size{800, 768}},
    {"UnmarkedDepthAndRateAreNotLookedAt", kSize, 800, 600, 8, 30, 7, 0, kDone, k800x600, k800x600},
    {"AMarkedDepthTheSizeHas", kSize | DM_BITSPERPEL, 800, 600, 16, 0, 0, 0, kDone, k800x600,
     k800x600},
    {"AMarkedDepthTheSizeLacks", kSize | DM_BITSPERPEL, 800, 600, 32, 0, 0, 0, kBadMode, kNoRequest,
     kStart},
    {"AMarkedRateTheSizeLacks", kSize | DM_DISPLAYFREQUENCY, 800, 600, 0, 60, 0, 0, kBadMode,
     kNoRequest, kStart},
    {"MarkedFlagsTheSizeLacks", kSize | DM_DISPLAYFLAGS, 800, 600, 0, 0, 0, 0, kBadMode, kNoRequest,
     kStart},
    {"AModeAsEnumerated", kModeFields, 800, 600, 16, 72, 1, 0, kDone, k800x600, k800x600},
    {"FlagsOtherThan0", kSize, 800, 600, 0, 0, 0, 2, DISP_CHANGE_BADFLAGS, kNoRequest, kStart},
};

class Change : public DisplaySettingsTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(Change, AsksForTheMarkedSizeAndChecksTheOtherMarkedFields) {
    const ChangeCase& c = GetParam();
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
    std::vector<Size> requests;
    if (c.request) requests.push_back(*c.request);
    EXPECT_EQ(screen_.modeRequests(), requests);
    auto current = screen_.currentDisplayMode();
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(Size(current->width, current->height), c.screenAfter);
}

INSTANTIATE_TEST_SUITE_P(Record, Change, ::testing::ValuesIn(kChangeCases),
                         testing::PrintToStringParamName());

TEST_F(DisplaySettingsTest, NoRecordIsABadParameter) {
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_BADPARAM);
    EXPECT_TRUE(screen_.modeRequests().empty());
}

TEST_F(DisplaySettingsTest, AWatcherSeesEachRecordBeforeItIsActedOn) {
    std::vector<std::pair<uint32_t, uint32_t>> seen; // width, flags
    win::watchDisplayChanges([&](const DEVMODEA& mode, uint32_t flags) {
        // At the first record nothing has been requested or seen, 0 and 0; at the second the first
        // call's request is there, 1 and 1. A watcher called after the request would find one too
        // many.
        EXPECT_EQ(screen_.modeRequests().size(), seen.size());
        seen.emplace_back(mode.dmPelsWidth, flags);
    });
    DEVMODEA mode{};
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = 800;
    mode.dmPelsHeight = 600;
    ChangeDisplaySettingsA(&mode, 0);
    ChangeDisplaySettingsA(&mode, 4);
    // The watcher holds a reference to the local seen, so it is taken off before the test ends.
    // The next call is acted on but not recorded.
    win::watchDisplayChanges({});
    ChangeDisplaySettingsA(&mode, 0);
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{800, 0}, {800, 4}}));
    // The first and the third call ask the screen. The second, with flags 4, reaches the watcher
    // but makes no request.
    EXPECT_EQ(screen_.modeRequests().size(), 2u);
}

} // namespace
