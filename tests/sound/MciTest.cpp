// The media control interface on its own: error texts, the device a file gets, and
// the notices a device posts to the window that asked for them.
#include "support/headless/SoundFiles.h"

#include "backend/headless/HeadlessBackend.h"
#include "win/Mci.h"
#include "win/Session.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

const MCIERROR kReturnedCodes[] = {MCIERR_INVALID_DEVICE_ID,
                                   MCIERR_UNRECOGNIZED_COMMAND,
                                   MCIERR_HARDWARE,
                                   MCIERR_INVALID_DEVICE_NAME,
                                   MCIERR_MISSING_PARAMETER,
                                   MCIERR_UNSUPPORTED_FUNCTION,
                                   MCIERR_FILE_NOT_FOUND,
                                   MCIERR_DRIVER,
                                   MCIERR_EXTENSION_NOT_FOUND,
                                   MCIERR_OUTOFRANGE,
                                   MCIERR_FLAGS_NOT_COMPATIBLE,
                                   MCIERR_DUPLICATE_ALIAS,
                                   MCIERR_INVALID_FILE,
                                   MCIERR_NULL_PARAMETER_BLOCK,
                                   MCIERR_FILENAME_REQUIRED,
                                   MCIERR_FILE_READ};

class ReturnedCode : public testing::TestWithParam<MCIERROR> {};

// Every code has a text, which ends in a letter so that the error box adds exactly one
// full stop.
TEST_P(ReturnedCode, HasATextThatEndsInALetter) {
    char text[4096] = "unchanged";
    ASSERT_TRUE(mciGetErrorStringA(GetParam(), text, sizeof text));
    std::string s = text;
    ASSERT_GT(s.size(), 10u);
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(s.back())));
}

INSTANTIATE_TEST_SUITE_P(MciErrors, ReturnedCode, testing::ValuesIn(kReturnedCodes),
                         [](const testing::TestParamInfo<MCIERROR>& info) {
                             return "Code" + std::to_string(info.param);
                         });

// And no two codes share one.
TEST(MciErrors, EveryCodeHasItsOwnText) {
    std::set<std::string> texts;
    for (MCIERROR code : kReturnedCodes) {
        char text[4096] = "unchanged";
        ASSERT_TRUE(mciGetErrorStringA(code, text, sizeof text));
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), std::size(kReturnedCodes));
}

TEST(MciErrors, UnknownCodesAndShortBuffers) {
    char text[16] = "unchanged";
    EXPECT_FALSE(mciGetErrorStringA(0, text, sizeof text));
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(mciGetErrorStringA(999, text, sizeof text));
    EXPECT_FALSE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, text, 0));
    char full[4096];
    ASSERT_TRUE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, full, sizeof full));
    char cut[8];
    ASSERT_TRUE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, cut, sizeof cut));
    EXPECT_EQ(std::string(cut), std::string(full).substr(0, 7));
}

// A machine to talk to, the notices posted to windows, and a scratch directory.
class Mci : public ::testing::Test {
  protected:
    struct Notice {
        HWND window;
        WPARAM status;
        LPARAM device;
        bool operator==(const Notice&) const = default;
    };

    void SetUp() override {
        session_.emplace(backend_, [this](HWND w, UINT message, WPARAM status, LPARAM device) {
            if (message == MM_MCINOTIFY) notices_.push_back({w, status, device});
        });
        harness::writeFile("premio.mp3", harness::silentMp3());
    }
    void TearDown() override {
        for (MCIDEVICEID id : opened_)
            mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, 0);
        session_.reset();
    }

    MCIERROR open(const char* element, DWORD flags, const char* type = nullptr,
                  MCIDEVICEID* id = nullptr) {
        MCI_OPEN_PARMSA parms{kWindow, 0, type, element, nullptr};
        MCIERROR code = mciSendCommandA(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&parms));
        if (code == 0) opened_.push_back(parms.wDeviceID);
        if (id) *id = parms.wDeviceID;
        return code;
    }

    DWORD_PTR status(MCIDEVICEID id, DWORD item) {
        MCI_STATUS_PARMS parms{0, 0, item, 0};
        EXPECT_EQ(mciSendCommandA(id, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM,
                                  reinterpret_cast<DWORD_PTR>(&parms)),
                  0u);
        return parms.dwReturn;
    }

    MCIERROR play(MCIDEVICEID id, DWORD flags, HWND window = kWindow) {
        MCI_PLAY_PARMS parms{window, 0, 0};
        return mciSendCommandA(id, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&parms));
    }

    static constexpr HWND kWindow = 0x4242;
    harness::ScratchDir dir_;
    backend::HeadlessBackend backend_;
    backend::HeadlessBackend nextRunsBackend_; // for a test of a second run
    std::optional<win::Session> session_;
    std::vector<Notice> notices_;
    std::vector<MCIDEVICEID> opened_;
};

struct OpenCase {
    const char* name;
    const char* element;
    const char* type; // given with MCI_OPEN_TYPE, or null
    MCIERROR code;
    DWORD deviceType;
    friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }
};

const OpenCase kOpenCases[] = {
    {"Mp3", "premio.mp3", nullptr, 0, MCI_DEVTYPE_DIGITAL_VIDEO},
    {"Mp3InCapitals", "PREMIO.MP3", nullptr, 0, MCI_DEVTYPE_DIGITAL_VIDEO},
    {"UnknownExtension", "premio.xyz", nullptr, MCIERR_EXTENSION_NOT_FOUND, 0},
    {"NoExtension", "premio", nullptr, MCIERR_EXTENSION_NOT_FOUND, 0},
    {"UnknownExtensionAsWaveAudio", "premio.xyz", "WaveAudio", 0, MCI_DEVTYPE_WAVEFORM_AUDIO},
    {"Mp3AsSequencer", "premio.mp3", "Sequencer", MCIERR_INVALID_DEVICE_NAME, 0},
    {"NoFileName", "", nullptr, MCIERR_FILENAME_REQUIRED, 0},
    {"AMissingFile", "otro.mp3", nullptr, MCIERR_FILE_NOT_FOUND, 0},
};

class MciOpen : public Mci, public testing::WithParamInterface<OpenCase> {};

// Without a type the extension picks the device; with one, the type does.
TEST_P(MciOpen, PicksTheDevice) {
    const OpenCase& c = GetParam();
    harness::writeFile("PREMIO.MP3", harness::silentMp3());
    harness::writeFile("premio.xyz", harness::silentMp3());
    harness::writeFile("premio", harness::silentMp3());
    DWORD flags = MCI_WAIT | MCI_OPEN_ELEMENT | (c.type ? MCI_OPEN_TYPE : 0);
    MCIDEVICEID id = 0;
    ASSERT_EQ(open(c.element, flags, c.type, &id), c.code);
    if (c.code == 0) {
        MCI_GETDEVCAPS_PARMS caps{0, 0, MCI_GETDEVCAPS_DEVICE_TYPE};
        ASSERT_EQ(mciSendCommandA(id, MCI_GETDEVCAPS, MCI_WAIT | MCI_GETDEVCAPS_ITEM,
                                  reinterpret_cast<DWORD_PTR>(&caps)),
                  0u);
        EXPECT_EQ(caps.dwReturn, c.deviceType);
    }
    EXPECT_TRUE(notices_.empty()); // no open asked for a notice
}

INSTANTIATE_TEST_SUITE_P(Mci, MciOpen, testing::ValuesIn(kOpenCases),
                         testing::PrintToStringParamName());

// A play's notice comes when the tune ends; a later play with its own notice
// supersedes it, and a close aborts it. A closed device is gone.
TEST_F(Mci, NoticesOfPlay) {
    backend_.setMusicLengthMs(1000);
    MCIDEVICEID id = 0;
    ASSERT_EQ(open("premio.mp3", MCI_WAIT | MCI_OPEN_ELEMENT, nullptr, &id), 0u);
    EXPECT_EQ(status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH), 1000u);
    ASSERT_EQ(play(id, MCI_NOTIFY), 0u);
    EXPECT_EQ(status(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
    EXPECT_TRUE(notices_.empty());

    backend_.spend(1000 * 1000);
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), 1000u);
    win::mciMusicFinished(1); // the end of the backend's first and only tune
    EXPECT_EQ(notices_, (std::vector<Notice>{{kWindow, MCI_NOTIFY_SUCCESSFUL, LPARAM(id)}}));
    EXPECT_EQ(status(id, MCI_STATUS_MODE), MCI_MODE_STOP);

    // At the end it is sought back to the start, then played twice, then closed.
    MCI_SEEK_PARMS seek{0, 0};
    ASSERT_EQ(mciSendCommandA(id, MCI_SEEK, MCI_WAIT | MCI_SEEK_TO_START,
                              reinterpret_cast<DWORD_PTR>(&seek)),
              0u);
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), 0u);
    notices_.clear();
    ASSERT_EQ(play(id, MCI_NOTIFY, 0x1111), 0u);
    ASSERT_EQ(play(id, MCI_NOTIFY, 0x2222), 0u);
    MCI_GENERIC_PARMS close{0x3333};
    ASSERT_EQ(
        mciSendCommandA(id, MCI_CLOSE, MCI_WAIT | MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&close)),
        0u);
    opened_.clear();
    EXPECT_EQ(notices_, (std::vector<Notice>{{0x1111, MCI_NOTIFY_SUPERSEDED, LPARAM(id)},
                                             {0x2222, MCI_NOTIFY_ABORTED, LPARAM(id)},
                                             {0x3333, MCI_NOTIFY_SUCCESSFUL, LPARAM(id)}}));
    EXPECT_EQ(play(id, MCI_NOTIFY), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(backend_.musicLog().back(), "close 1");
}

// Each run of a program starts with no device open and numbers its devices from 1: a
// device the last run left open (it halted with the tune still playing) holds neither
// its alias nor its id, and its tune's end tells the new run nothing.
TEST_F(Mci, ANewRunStartsWithNoDeviceOpen) {
    auto openAliased = [](MCIDEVICEID& id) {
        MCI_OPEN_PARMSA parms{0, 0, nullptr, "premio.mp3", "premio"};
        const DWORD flags = MCI_WAIT | MCI_OPEN_ELEMENT | MCI_OPEN_ALIAS;
        const MCIERROR code =
            mciSendCommandA(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&parms));
        id = parms.wDeviceID;
        return code;
    };
    MCIDEVICEID first = 0, leftOpen = 0;
    ASSERT_EQ(open("premio.mp3", MCI_WAIT | MCI_OPEN_ELEMENT, nullptr, &first), 0u);
    ASSERT_EQ(openAliased(leftOpen), 0u);
    ASSERT_EQ(play(leftOpen, MCI_NOTIFY), 0u);
    EXPECT_EQ(leftOpen, first + 1);
    opened_.clear();

    session_.reset();
    session_.emplace(nextRunsBackend_, [this](HWND w, UINT message, WPARAM status, LPARAM device) {
        if (message == MM_MCINOTIFY) notices_.push_back({w, status, device});
    });
    MCIDEVICEID again = 0;
    ASSERT_EQ(openAliased(again), 0u);
    opened_.push_back(again);
    EXPECT_EQ(again, 1u);
    win::mciMusicFinished(2); // the last run's second tune
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(status(again, MCI_STATUS_MODE), MCI_MODE_STOP);
}

// The program has one thread: a play that waits for its end is refused, not run.
TEST_F(Mci, PlayThatWaitsIsRefused) {
    MCIDEVICEID id = 0;
    ASSERT_EQ(open("premio.mp3", MCI_WAIT | MCI_OPEN_ELEMENT, nullptr, &id), 0u);
    EXPECT_EQ(play(id, MCI_WAIT), MCIERR_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(backend_.musicPlaying(), 0);
    EXPECT_EQ(mciSendCommandA(id, 0x0999, MCI_WAIT, 0), MCIERR_UNRECOGNIZED_COMMAND);
    EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_WAIT, 0), MCIERR_NULL_PARAMETER_BLOCK);
}

} // namespace
