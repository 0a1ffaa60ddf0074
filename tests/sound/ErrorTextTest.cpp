// What the prize tune's error box says, against what caused it: every text is true of
// this program, and the file errors name the file and the folder it was looked for in
// (the current folder, which is the one the game was started from).
#include "support/headless/GameDriver.h"
#include "support/headless/SoundFiles.h"
#include "support/headless/SoundGame.h"
#include "window/break2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using harness::GameDriver;

namespace {

using harness::BadTune;

struct Situation {
    const char* name;
    void (*make)(); // in the current folder
    // The box's text; "{folder}" stands for the current folder, absolute.
    std::string text;
    bool asOrdinaryUser = false;
    bool withoutAudio = false;
    bool withoutDecoder = false; // the decoders take no file
};

void PrintTo(const Situation& row, std::ostream* out) {
    *out << row.name;
}

constexpr const char* kNotFound =
    "The file premio.mp3 cannot be found in\n{folder},\nthe folder the game was started from.";

// The start of the text for a file that is there but is no tune the device can play.
const std::string kNotATune = "premio.mp3 in\n{folder},\nthe folder the game was started "
                              "from,\nis not a tune that the media device can play";

const Situation kSituations[] = {
    {"Missing", [] {}, kNotFound},
    {"DanglingLink", [] { harness::makeBadTune(BadTune::DanglingLink); }, kNotFound},
    {"AFolderNamedSo", [] { harness::makeBadTune(BadTune::Directory); },
     kNotATune + ": it is a folder."},
    {"Fifo", [] { harness::makeBadTune(BadTune::Fifo); }, kNotATune + ": it is a named pipe."},
    {"Empty", [] { harness::makeBadTune(BadTune::Empty); }, kNotATune + ": it is empty."},
    {"Noise", [] { harness::makeBadTune(BadTune::RandomBytes); }, kNotATune + ".", false, false,
     true},
    {"Unreadable", [] { harness::makeBadTune(BadTune::Unreadable); },
     "The file premio.mp3 in\n{folder},\nthe folder the game was started from,\ncannot be read: "
     "Permission denied.",
     true},
    {"NoAudioDevice", [] { harness::writeFile("premio.mp3", harness::silentMp3()); },
     "The tune cannot be played because no audio device could be opened.", false, true},
    // The folder the game was started in has been deleted since: there is none to name.
    {"StartFolderRemoved", [] { std::filesystem::remove(std::filesystem::current_path()); },
     "The file premio.mp3 cannot be found in the folder the game was started from."},
};

std::string expectedText(std::string text, const std::string& folder) {
    const std::string mark = "{folder}";
    if (const size_t at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), folder);
    return text;
}

class ErrorTexts : public ::testing::TestWithParam<Situation> {};

TEST_P(ErrorTexts, TheBoxSaysWhatHappened) {
    const Situation& row = GetParam();
    harness::ScratchDir dir;
    const std::string folder = std::filesystem::current_path().string();
    row.make();
    GameDriver game;
    game.backend().setAudioAvailable(!row.withoutAudio);
    game.backend().setTunesDecode(!row.withoutDecoder);
    game.start();
    harness::prepareBonusReturn(20);
    {
        std::unique_ptr<harness::OrdinaryUser> user;
        if (row.asOrdinaryUser) user = std::make_unique<harness::OrdinaryUser>();
        if (user && !user->active()) GTEST_SKIP() << "cannot take away this process's rights";
        game.ticks(1);
    }
    ASSERT_EQ(buenas, 20);
    TMessageForm* box = game.box();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Text(), expectedText(row.text, folder));
    EXPECT_EQ(box->Caption, harness::applicationTitle());
    game.clickButton("OK");
}

INSTANTIATE_TEST_SUITE_P(Sound, ErrorTexts, ::testing::ValuesIn(kSituations),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
