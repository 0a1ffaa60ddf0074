// Tune files that cannot be played give an error text at once, never a hang; with no
// audio device the voices stay silent and say why.
#include "support/desktop/BackendEvents.h"
#include "support/desktop/DiskAudioFixture.h"
#include "support/desktop/Guarded.h"
#include "support/desktop/Process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backend {

void PrintTo(Failure::Kind kind, std::ostream* out) {
    switch (kind) {
    case Failure::Kind::NoDevice:
        *out << "NoDevice";
        return;
    case Failure::Kind::BadFile:
        *out << "BadFile";
        return;
    case Failure::Kind::NoSuchHandle:
        *out << "NoSuchHandle";
        return;
    case Failure::Kind::Failed:
        *out << "Failed";
        return;
    }
}

} // namespace backend

namespace {

using harness::readFile;
using harness::TempDir;
using harness::writeFile;

constexpr uid_t kNobody = 65534;

// A good MP3 to cut or lock away; empty when lame is missing.
std::string makeGoodTune(const TempDir& dir) {
    if (!harness::haveProgram("lame")) return {};
    const std::string wave = dir.file("good.wav"), tune = dir.file("good.mp3");
    writeFile(wave, harness::makeWaveFile(44100, 440, 0.5));
    harness::runCommand({"lame", "--silent", wave, tune});
    return readFile(tune);
}

std::string randomBytes(size_t count) {
    std::mt19937 generator(20240517);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

struct BadTune {
    const char* name;
    const char* file;
    // Makes the file; the good tune's bytes are given for rows that need them.
    void (*make)(const std::string& path, const std::string& good);
    bool needsGoodTune = false;
    bool unreadable = false;
};

void PrintTo(const BadTune& row, std::ostream* out) {
    *out << row.name;
}

const BadTune kBadTunes[] = {
    {"missing", "missing.mp3", [](const std::string&, const std::string&) {}},
    {"empty", "empty.mp3", [](const std::string& p, const std::string&) { writeFile(p, ""); }},
    {"text", "notes.mp3",
     [](const std::string& p, const std::string&) { writeFile(p, "this is no tune at all\n"); }},
    {"random_bytes", "noise.mp3",
     [](const std::string& p, const std::string&) { writeFile(p, randomBytes(65536)); }},
    // Cut inside its first frame. (Cut after whole frames, a tune still plays what it has.)
    {"truncated", "cut.mp3",
     [](const std::string& p, const std::string& good) { writeFile(p, good.substr(0, 100)); },
     true},
    {"directory", "folder.mp3",
     [](const std::string& p, const std::string&) { mkdir(p.c_str(), 0755); }},
    {"fifo", "pipe.mp3", [](const std::string& p, const std::string&) { mkfifo(p.c_str(), 0644); }},
    {"dangling_symlink", "gone.mp3",
     [](const std::string& p, const std::string&) { symlink("nowhere.mp3", p.c_str()); }},
    {"no_read_permission", "locked.mp3",
     [](const std::string& p, const std::string& good) {
         writeFile(p, good);
         chmod(p.c_str(), 0);
     },
     true, true},
};

class BadTuneTest : public harness::DiskAudioTest, public ::testing::WithParamInterface<BadTune> {};

TEST_P(BadTuneTest, GivesAnErrorTextPromptly) {
    const BadTune row = GetParam();
    const std::string good = row.needsGoodTune ? makeGoodTune(dir_) : std::string();
    if (row.needsGoodTune && good.empty()) GTEST_SKIP() << "lame is not installed";
    const std::string path = dir_.file(row.file);
    row.make(path, good);

    // Root reads everything; the refusal is checked with the file rights of "nobody",
    // which on Linux belong to the calling thread alone.
    const bool dropRights = row.unreadable && geteuid() == 0;
    std::optional<backend::Result<int>> music;
    bool rightsDropped = true;
    harness::mustFinishWithin(std::chrono::seconds(5), "openMusic", [&] {
        if (dropRights) {
            setfsuid(kNobody);
            rightsDropped = static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == kNobody &&
                            access(path.c_str(), F_OK) == 0 && open(path.c_str(), O_RDONLY) < 0;
        }
        if (rightsDropped) music = backend_->openMusic(path);
        if (dropRights) setfsuid(0);
    });
    if (!rightsDropped) GTEST_SKIP() << "cannot drop file rights to check an unreadable file";
    ASSERT_TRUE(music.has_value()) << "the open did not return";
    ASSERT_FALSE(*music) << "opened as tune " << music->value();
    const backend::Failure& failure = music->failure();
    EXPECT_EQ(failure.kind, backend::Failure::Kind::BadFile)
        << "the media interface would blame the audio device: " << failure.text;
    EXPECT_NE(failure.text.find(row.file), std::string::npos)
        << "the error should name the file: " << failure.text;
}

INSTANTIATE_TEST_SUITE_P(Files, BadTuneTest, ::testing::ValuesIn(kBadTunes),
                         [](const auto& info) { return std::string(info.param.name); });

// With no audio device the game is silent: an effect comes back without harm, and a
// tune is opened from its file (its player's device is its own) and ends at once,
// unheard, when its player finds no device.
TEST(NoAudioDeviceTest, VoicesAreSilentAndTheTuneEndsAtOnce) {
    TempDir dir;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "no-such-audio-driver", 1);
    std::string error;
    auto backend = backend::createSdlBackend(error);
    ASSERT_NE(backend, nullptr) << "no sound must not stop the game: " << error;

    const std::string tune = dir.file("premio.mp3");
    writeFile(tune, harness::makeWaveFile(22050, 440, 0.5));
    const backend::Result<int> music = backend->openMusic(tune);
    ASSERT_TRUE(music) << music.failure().text;
    ASSERT_TRUE(backend->playMusic(music.value()));
    const auto finished = harness::waitForEvent(
        *backend, harness::isKind(backend::Event::Kind::MusicFinished), std::chrono::seconds(10));
    ASSERT_TRUE(finished) << "the tune never ended";
    EXPECT_EQ(finished->music, music.value());
    EXPECT_EQ(backend->musicPositionMs(music.value()), backend->musicLengthMs(music.value()));

    const auto samples = harness::makeTone(22050, 1, 16, 440, 440, 0.1);
    backend->playEffect(backend::Pcm{22050, 1, 16, std::span<const uint8_t>(samples)});
    backend->closeMusic(music.value());
    EXPECT_EQ(backend->musicLengthMs(music.value()), 0);
    EXPECT_EQ(backend->musicPositionMs(music.value()), 0);
}

} // namespace
