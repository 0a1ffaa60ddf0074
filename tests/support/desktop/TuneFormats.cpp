// The tune files: a tone as WAVE, encoded by the usual tools, cut or spoilt.
#include "support/desktop/TuneFormats.h"

#include "support/desktop/Process.h"
#include "support/headless/TempDir.h"
#include "support/headless/ToneAnalysis.h"

#include <ostream>
#include <random>

namespace harness {
namespace {

using harness::readFile;
using harness::runCommand;
using harness::writeFile;

std::string tunePath(const std::string& folder) {
    return folder + "/premio.mp3";
}

// Runs an encoder that writes the tune; its error output when it fails.
std::string encode(const std::vector<std::string>& command) {
    const auto result = runCommand(command, std::chrono::seconds(30));
    return result.exitCode == 0 ? "" : command[0] + " failed: " + result.err;
}

std::string noise(size_t count) {
    std::mt19937 random(20261218);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

const TuneFormat kFormats[] = {
    {"Mp3", "lame",
     [](const std::string& folder, const std::string& wave) {
         return encode({"lame", "--silent", wave, tunePath(folder)});
     },
     true},
    {"Wave", nullptr,
     [](const std::string& folder, const std::string& wave) {
         writeFile(tunePath(folder), readFile(wave));
         return std::string();
     },
     true},
    {"OggVorbis", "oggenc",
     [](const std::string& folder, const std::string& wave) {
         return encode({"oggenc", "--quiet", "-o", tunePath(folder), wave});
     },
     true},
    {"Flac", "flac",
     [](const std::string& folder, const std::string& wave) {
         return encode({"flac", "--silent", "--force", "-o", tunePath(folder), wave});
     },
     true},
    // Junk before the first frame and no tag: the MP3 decoder finds the frames.
    {"Mp3AfterJunk", "lame",
     [](const std::string& folder, const std::string& wave) {
         const std::string made = folder + "/made.mp3";
         std::string error = encode({"lame", "--silent", wave, made});
         if (error.empty()) writeFile(tunePath(folder), noise(300) + readFile(made));
         return error;
     },
     true},
    {"Noise", nullptr,
     [](const std::string& folder, const std::string&) {
         writeFile(tunePath(folder), noise(65536));
         return std::string();
     },
     false},
    // A WAVE header whose data chunk claims the whole tone but holds none of it.
    {"WaveCutAfterItsHeader", nullptr,
     [](const std::string& folder, const std::string& wave) {
         writeFile(tunePath(folder), readFile(wave).substr(0, 44));
         return std::string();
     },
     false},
    // The start of an Ogg Vorbis file, cut inside its headers: no sound at all.
    {"OggCutInItsHeaders", "oggenc",
     [](const std::string& folder, const std::string& wave) {
         const std::string made = folder + "/made.ogg";
         std::string error = encode({"oggenc", "--quiet", "-o", made, wave});
         if (error.empty()) writeFile(tunePath(folder), readFile(made).substr(0, 200));
         return error;
     },
     false},
    // FLAC's start with its stream info, cut before the first frame.
    {"FlacCutInItsMetadata", "flac",
     [](const std::string& folder, const std::string& wave) {
         const std::string made = folder + "/made.flac";
         std::string error = encode({"flac", "--silent", "--force", "-o", made, wave});
         if (error.empty()) writeFile(tunePath(folder), readFile(made).substr(0, 100));
         return error;
     },
     false},
};

} // namespace

void PrintTo(const TuneFormat& format, std::ostream* out) {
    *out << format.name;
}

std::string makeToneMp3(const std::string& path, int rate, double hz, double seconds) {
    const std::string wave = path + ".wav";
    writeFile(wave, makeWaveFile(rate, hz, seconds));
    return encode({"lame", "--silent", wave, path});
}

std::span<const TuneFormat> tuneFormats() {
    return kFormats;
}

} // namespace harness
