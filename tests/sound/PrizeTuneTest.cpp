// The prize tune: what the media player sends at each prize, and what is heard.
#include "support/headless/GameDriver.h"
#include "support/headless/SoundFiles.h"
#include "support/headless/SoundGame.h"
#include "window/break2.h"

#include <gtest/gtest.h>

using harness::GameDriver;

namespace {

using harness::MciRecorder;
using harness::prepareBonusReturn;

struct Sent {
    UINT message;
    MCIDEVICEID device;
    DWORD flags;
};

bool operator==(const Sent& a, const Sent& b) {
    return a.message == b.message && a.device == b.device && a.flags == b.flags;
}

void PrintTo(const Sent& s, std::ostream* out) {
    *out << std::hex << "{0x" << s.message << ", device " << std::dec << s.device << ", flags 0x"
         << std::hex << s.flags << "}" << std::dec;
}

std::vector<Sent> sent(const std::vector<win::MciCommand>& commands) {
    std::vector<Sent> out;
    for (const auto& c : commands)
        out.push_back({c.message, c.device, c.flags});
    return out;
}

class PrizeTune : public ::testing::Test {
  protected:
    void SetUp() override {
        harness::writeFile("premio.mp3", harness::silentMp3());
        game_.backend().setMusicLengthMs(60000);
        game_.start();
    }

    // One tick that returns the ball for `points` with a streak bonus.
    void prize(int points) {
        prepareBonusReturn(points);
        game_.ticks(1);
        ASSERT_EQ(buenas, points);
        ASSERT_EQ(game_.box(), nullptr);
    }

    harness::ScratchDir dir_;
    MciRecorder mci_;
    GameDriver game_;
};

// Nothing is open at the first prize, so nothing is closed: the file is opened by its
// name alone and played with a notice of its end.
TEST_F(PrizeTune, FirstPrizeOpensAndPlays) {
    ASSERT_TRUE(mci_.commands().empty()); // nothing is touched before the first prize
    ASSERT_NO_FATAL_FAILURE(prize(20));
    ASSERT_TRUE(form1->sonido->IsOpen());
    MCIDEVICEID id = form1->sonido->DeviceID();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(sent(mci_.transport()), (std::vector<Sent>{{MCI_OPEN, 0, MCI_WAIT | MCI_OPEN_ELEMENT},
                                                         {MCI_PLAY, id, MCI_NOTIFY}}));
    ASSERT_FALSE(mci_.transport().empty());
    EXPECT_EQ(mci_.transport()[0].element, "premio.mp3");
    for (const auto& c : mci_.commands())
        EXPECT_EQ(c.result, 0u) << std::hex << c.message;

    // Before the play the player asks for the position and the length, and waits.
    const auto& all = mci_.commands();
    ASSERT_GE(all.size(), 3u);
    const auto& length = all[all.size() - 2];
    const auto& position = all[all.size() - 3];
    EXPECT_EQ(position.message, MCI_STATUS);
    EXPECT_EQ(position.item, MCI_STATUS_POSITION);
    EXPECT_EQ(position.flags, MCI_WAIT | MCI_STATUS_ITEM);
    EXPECT_EQ(length.message, MCI_STATUS);
    EXPECT_EQ(length.item, MCI_STATUS_LENGTH);

    EXPECT_EQ(game_.backend().musicLog(), (std::vector<std::string>{"open premio.mp3", "play 1"}));
    EXPECT_EQ(game_.backend().musicPlaying(), 1);
}

struct LaterPrize {
    const char* name;
    int64_t tuneMs; // how long the first prize's tune lasts
};

void PrintTo(const LaterPrize& p, std::ostream* out) {
    *out << p.name;
}

class LaterPrizes : public PrizeTune, public ::testing::WithParamInterface<LaterPrize> {
  protected:
    void SetUp() override {
        game_.backend().setMusicLengthMs(GetParam().tuneMs);
        harness::writeFile("premio.mp3", harness::silentMp3());
        game_.start();
    }
};

// At every later prize the device is closed, the file opened anew and played from its
// beginning, whether the last tune still plays or has ended.
TEST_P(LaterPrizes, CloseOpenAndPlayAgain) {
    ASSERT_NO_FATAL_FAILURE(prize(20));
    MCIDEVICEID first = form1->sonido->DeviceID();
    game_.ticks(64); // one second of play
    bool ended = GetParam().tuneMs < 1000;
    EXPECT_EQ(game_.backend().musicPlaying(), ended ? 0 : 1);
    // A tune that ended tells only the player; the device stays open.
    EXPECT_TRUE(form1->sonido->IsOpen());
    EXPECT_EQ(form1->sonido->NotifyValue(), ended ? MCI_NOTIFY_SUCCESSFUL : 0u);

    size_t mark = mci_.commands().size();
    size_t logMark = game_.backend().musicLog().size();
    ASSERT_NO_FATAL_FAILURE(prize(40));
    MCIDEVICEID second = form1->sonido->DeviceID();
    EXPECT_NE(second, first);
    EXPECT_EQ(sent(mci_.transport(mark)),
              (std::vector<Sent>{{MCI_CLOSE, first, MCI_WAIT},
                                 {MCI_OPEN, 0, MCI_WAIT | MCI_OPEN_ELEMENT},
                                 {MCI_PLAY, second, MCI_NOTIFY}}));
    std::vector<std::string> tail(game_.backend().musicLog().begin() + logMark,
                                  game_.backend().musicLog().end());
    EXPECT_EQ(tail, (std::vector<std::string>{"close 1", "open premio.mp3", "play 2"}));
    EXPECT_EQ(game_.backend().musicPlaying(), 2);
    EXPECT_LT(game_.backend().musicPositionMs(2), 20); // from its beginning
}

INSTANTIATE_TEST_SUITE_P(Sound, LaterPrizes,
                         ::testing::Values(LaterPrize{"TuneStillPlaying", 60000},
                                           LaterPrize{"TuneEnded", 500}),
                         [](const auto& info) { return std::string(info.param.name); });

// The points alone bring no tune: 20 points with a short streak, a bonus at 30.
TEST_F(PrizeTune, NoTuneWithoutBothConditions) {
    buenas = 19;
    seguidas = 3;
    movy = velocidad;
    form1->balon->Left = 280 - movx;
    form1->balon->Top = form1->raqueta->Top - form1->balon->Height - movy;
    game_.ticks(1);
    ASSERT_EQ(buenas, 20);
    ASSERT_NO_FATAL_FAILURE(prize(30));
    EXPECT_TRUE(mci_.commands().empty());
    EXPECT_TRUE(game_.backend().musicLog().empty());
}

// With AutoRewind a tune that stands at its end is sought back to its start before it
// plays again; playing with no device open is an error of its own.
TEST_F(PrizeTune, PlayRewindsAtTheEndAndNeedsAnOpenDevice) {
    try {
        form1->sonido->Play();
        ADD_FAILURE() << "played with no device open";
    } catch (const EMCIDeviceError& error) {
        EXPECT_STREQ(error.what(), "No MCI device open");
    }
    game_.backend().setMusicLengthMs(500);
    ASSERT_NO_FATAL_FAILURE(prize(20));
    MCIDEVICEID id = form1->sonido->DeviceID();
    game_.ticks(64);
    ASSERT_EQ(game_.backend().musicPlaying(), 0);

    size_t mark = mci_.commands().size();
    form1->sonido->Play();
    EXPECT_EQ(sent(mci_.transport(mark)),
              (std::vector<Sent>{{MCI_SEEK, id, MCI_WAIT | MCI_SEEK_TO_START},
                                 {MCI_PLAY, id, MCI_NOTIFY}}));
    EXPECT_EQ(game_.backend().musicPlaying(), 1);
    EXPECT_EQ(game_.backend().musicPositionMs(1), 0);
}

// The program's end destroys the player, which closes the device and stops the tune.
TEST_F(PrizeTune, ProgramEndStopsTheTune) {
    ASSERT_NO_FATAL_FAILURE(prize(20));
    MCIDEVICEID id = form1->sonido->DeviceID();
    ASSERT_EQ(game_.backend().musicPlaying(), 1);
    size_t mark = mci_.commands().size();
    game_.type(27);
    ASSERT_TRUE(game_.finished());
    EXPECT_EQ(game_.exitCode(), 0);
    EXPECT_EQ(sent(mci_.transport(mark)), (std::vector<Sent>{{MCI_CLOSE, id, MCI_WAIT}}));
    EXPECT_EQ(game_.backend().musicLog().back(), "close 1");
    EXPECT_EQ(game_.backend().musicPlaying(), 0);
}

} // namespace
