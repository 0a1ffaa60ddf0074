// The hostile tunes, written chunk by chunk.
#include "support/tunes/HostileTunes.h"

#include "support/desktop/Process.h"
#include "support/headless/TempDir.h"
#include "support/headless/ToneAnalysis.h"
#include "support/tunes/SparseFiles.h"

#include <chrono>
#include <cmath>
#include <numbers>
#include <ostream>

namespace harness {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 22050;
// The largest 32-bit number: a loop count in the sampler chunks, and the claimed size of the AIFF
// name.
constexpr uint32_t kEveryLoop = 0xFFFFFFFF;

std::string tunePath(const std::string& folder) {
    return folder + "/premio.mp3";
}

// Half a second of a 440 Hz tone, 16-bit mono.
std::string toneSamples() {
    // 11025 samples of two bytes, 22050 bytes in all. The length is even, so a chunk of them needs
    // no padding.
    std::string samples;
    for (int i = 0; i < kRate / 2; ++i) {
        const double value = 0.5 * std::sin(2 * std::numbers::pi * 440 * i / kRate);
        // Through int16_t first, since converting a negative double straight to an unsigned type
        // is undefined. The peak is about 16383, half of full scale.
        samples += le16(static_cast<uint16_t>(static_cast<int16_t>(value * 32767)));
    }
    return samples;
}

// RIFF keeps chunks on even offsets, so an odd body gets one zero byte after it that the size
// field leaves out: a body of 5 bytes says 5 and takes 6. `id` has to be four characters.
std::string chunk(const std::string& id, const std::string& body) {
    return id + le32(static_cast<uint32_t>(body.size())) + body +
           (body.size() % 2 ? std::string(1, '\0') : "");
}

// The frame size and the byte rate both follow from `channels`, so with 0 channels they are 0 too,
// and a reader dividing by either divides by zero.
std::string waveFormat(uint16_t channels, uint32_t rate) {
    const uint16_t frame = static_cast<uint16_t>(channels * 2);
    return chunk("fmt ", le16(1) + le16(channels) + le32(rate) + le32(rate * frame) + le16(frame) +
                             le16(16));
}

// The size counts "WAVE" and the chunks but not the eight bytes before it, hence the 4.
std::string riff(const std::string& chunks) {
    return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

// A sampler chunk of 36 bytes, its header alone, that claims `loops` loops after it.
std::string claimingSampler(uint32_t loops) {
    // The chunk's own size stays true at 36; only the count at byte 28 of the body lies. A loop
    // record takes 24 bytes, so 100000 claimed loops would need 2,400,000 bytes.
    return chunk("smpl", std::string(28, '\0') + le32(loops) + le32(0));
}

// A sampler chunk with one forward loop over the whole tone, played `count` times
// (0: for ever, as the format has it).
std::string loopingSampler(uint32_t count) {
    // The loop's end is itself played, so the last of 11025 samples is number 11024.
    const uint32_t last = kRate / 2 - 1;
    return chunk("smpl", std::string(28, '\0') + le32(1) + le32(0) + le32(0) + le32(0) + le32(0) +
                             le32(last) + le32(0) + le32(count));
}

std::string writeWave(const std::string& folder, const std::string& chunks) {
    writeFile(tunePath(folder), riff(chunks));
    return {};
}

std::string waveWithNoChannels(const std::string& folder) {
    return writeWave(folder, waveFormat(0, kRate) + chunk("data", toneSamples()));
}

std::string waveClaimingEveryLoop(const std::string& folder) {
    return writeWave(folder, waveFormat(1, kRate) + claimingSampler(kEveryLoop) +
                                 chunk("data", toneSamples()));
}

std::string waveClaimingManyLoops(const std::string& folder) {
    return writeWave(folder,
                     waveFormat(1, kRate) + claimingSampler(100000) + chunk("data", toneSamples()));
}

std::string waveClaimingEveryLoopAfterData(const std::string& folder) {
    return writeWave(folder, waveFormat(1, kRate) + chunk("data", toneSamples()) +
                                 claimingSampler(kEveryLoop));
}

std::string waveLoopingForEver(const std::string& folder) {
    return writeWave(folder,
                     waveFormat(1, kRate) + loopingSampler(0) + chunk("data", toneSamples()));
}

// Half a second of tone whose data chunk claims 27 hours of it.
std::string waveClaimingADayAndMore(const std::string& folder) {
    // The data header is put together by hand because chunk() would write the true size.
    // 0xFFFFFFF0 bytes at 44100 bytes a second make about 97,391 seconds, while the RIFF size
    // still counts what is really there.
    writeFile(tunePath(folder),
              riff(waveFormat(1, kRate) + "data" + le32(0xFFFFFFF0) + toneSamples()));
    return {};
}

std::string waveAtOneHertz(const std::string& folder) {
    // 11025 samples at one a second last a little over three hours, from a file of some 22 KB.
    return writeWave(folder, waveFormat(1, 1) + chunk("data", toneSamples()));
}

std::string waveAtFourteenMegahertz(const std::string& folder) {
    // The same samples last less than a millisecond at this rate.
    return writeWave(folder, waveFormat(1, 14745600) + chunk("data", toneSamples()));
}

// The tone, then a LIST chunk of 512 MiB that the file holds as a hole.
std::string waveWithHugeListAfterData(const std::string& folder) {
    constexpr uint32_t kList = 512 * kMiB;
    const std::string start = waveFormat(1, kRate) + chunk("data", toneSamples());
    // The RIFF size is honest here: "WAVE", the chunks before, the eight bytes of the LIST header
    // and its whole body. chunk() would need the 512 MiB body in memory.
    const std::string head = "RIFF" + le32(static_cast<uint32_t>(4 + start.size() + 8 + kList)) +
                             "WAVE" + start + "LIST" + le32(kList);
    const std::string tune = tunePath(folder);
    // sparse() empties the file, so it has to come before the write. "INFO" is the first four
    // bytes of the LIST body, already within kList, and so adds nothing to the size.
    return firstError(
        {sparse(tune, static_cast<int64_t>(head.size()) + kList), writeAt(tune, 0, head + "INFO")});
}

// 22,050 Hz as the 80-bit extended number that AIFF gives its rate in.
std::string aiffRate() {
    // The exponent 0x400D less the bias 16383 is 14, and the mantissa starts with 0xAC44, 44100:
    // 44100 / 2^15 * 2^14 = 22050. The length is given because the text holds zero bytes.
    return std::string("\x40\x0D\xAC\x44\x00\x00\x00\x00\x00\x00", 10);
}

std::string aiffCommon(uint16_t channels) {
    // AIFF counts sample frames, not bytes: 11025 for the half second.
    const std::string body = be16(channels) + be32(kRate / 2) + be16(16) + aiffRate();
    return "COMM" + be32(static_cast<uint32_t>(body.size())) + body;
}

std::string aiffSound() {
    std::string samples = toneSamples();
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
        std::swap(samples[i], samples[i + 1]); // big-endian
    // The two zeros are the offset and the block size that come before the samples in an SSND
    // chunk.
    const std::string body = be32(0) + be32(0) + samples;
    return "SSND" + be32(static_cast<uint32_t>(body.size())) + body;
}

std::string writeAiff(const std::string& folder, const std::string& chunks) {
    writeFile(tunePath(folder),
              "FORM" + be32(static_cast<uint32_t>(4 + chunks.size())) + "AIFF" + chunks);
    return {};
}

std::string aiffWithNoChannels(const std::string& folder) {
    return writeAiff(folder, aiffCommon(0) + aiffSound());
}

// The sound first, then a name that claims four gigabytes, then the format.
std::string aiffWithEndlessNameBeforeCommon(const std::string& folder) {
    // The name holds only "tone", so a reader that skips by the claimed size never gets to the
    // COMM chunk behind it.
    return writeAiff(folder, aiffSound() + "NAME" + be32(kEveryLoop) + "tone" + aiffCommon(1));
}

// Leaves tone.wav in `folder` for `command` to read. A program that exits with 0 but leaves `out`
// empty or unwritten counts as failed too.
std::string encodedTone(const std::string& folder, const std::vector<std::string>& command,
                        const std::string& out) {
    writeFile(folder + "/tone.wav", makeWaveFile(kRate, 440, 0.5));
    const auto made = runCommand(command, 60s);
    if (made.exitCode != 0) return command[0] + " made nothing: " + made.err;
    return readFile(out).empty() ? command[0] + " made an empty file" : "";
}

// An MP3, then an APE tag of 100 MB whose footer claims ten million items.
std::string mp3WithHugeApeTag(const std::string& folder) {
    const std::string mp3 = folder + "/tone.mp3";
    if (std::string error =
            encodedTone(folder, {"lame", "--silent", folder + "/tone.wav", mp3}, mp3);
        !error.empty())
        return error;
    const std::string tone = readFile(mp3);
    // Bytes set aside for the items, not their number; they stay a hole and read as zeros.
    constexpr uint32_t kItems = 100 * kMiB;
    // 32 bytes: the name, version, size, item count, flags and eight reserved zeros. The size
    // takes in the footer itself, hence the + 32.
    const std::string footer = "APETAGEX" + le32(2000) + le32(kItems + 32) + le32(10000000) +
                               le32(0) + std::string(8, '\0');
    const std::string tune = tunePath(folder);
    const int64_t size = static_cast<int64_t>(tone.size()) + kItems + 32;
    return firstError(
        {sparse(tune, size), writeAt(tune, 0, tone), writeAt(tune, size - 32, footer)});
}

// The CRC of an Ogg page (polynomial 0x04C11DB7, most significant bit first), its own
// field counted as zeros.
uint32_t oggCrc(const std::string& page) {
    uint32_t crc = 0;
    for (size_t i = 0; i < page.size(); ++i) {
        // Bytes 22 to 25 are the CRC field. The cast to unsigned keeps a byte of 0x80 or more from
        // spreading its sign over the upper bits.
        const auto byte = static_cast<uint8_t>(i >= 22 && i < 26 ? 0 : page[i]);
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The stream again under another serial number, each page's CRC made anew.
std::string withSerial(const std::string& stream, uint32_t serial) {
    std::string out;
    for (size_t at = 0; at + 27 <= stream.size();) {
        // Byte 26 gives the number of entries in the segment table, and their sum is the length of
        // the page's body. One entry of 30 makes a page of 27 + 1 + 30 = 58 bytes.
        const auto segments = static_cast<uint8_t>(stream[at + 26]);
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments && at + 27 + i < stream.size(); ++i)
            length += static_cast<uint8_t>(stream[at + 27 + i]);
        std::string page = stream.substr(at, length);
        page.replace(14, 4, le32(serial));
        // After the serial number, since the CRC covers it.
        page.replace(22, 4, le32(oggCrc(page)));
        out += page;
        at += length;
    }
    return out;
}

// A short Ogg Vorbis tone, chained 2,000 times: each link a stream of its own.
std::string chainedOggVorbis(const std::string& folder) {
    const std::string ogg = folder + "/tone.ogg";
    if (std::string error =
            encodedTone(folder, {"oggenc", "--quiet", "-o", ogg, folder + "/tone.wav"}, ogg);
        !error.empty())
        return error;
    const std::string link = readFile(ogg);
    std::string chain;
    // Chained streams need serial numbers that differ from one another. 2,000 links of half a
    // second play for about 1,000 seconds.
    for (uint32_t serial = 1; serial <= 2000; ++serial)
        chain += withSerial(link, serial);
    writeFile(tunePath(folder), chain);
    return {};
}

// The tool is named just for the tunes that go through encodedTone(). hostileTunes() and
// hostileTune() hand out views into this table, which lasts as long as the program.
const HostileTune kHostileTunes[] = {
    {"WaveWithNoChannels", waveWithNoChannels, nullptr},
    {"AiffWithNoChannels", aiffWithNoChannels, nullptr},
    {"WaveSamplerClaimingEveryLoop", waveClaimingEveryLoop, nullptr},
    {"WaveSamplerClaiming100000Loops", waveClaimingManyLoops, nullptr},
    {"WaveSamplerClaimingEveryLoopAfterData", waveClaimingEveryLoopAfterData, nullptr},
    {"AiffSoundThenEndlessNameThenCommon", aiffWithEndlessNameBeforeCommon, nullptr},
    {"Mp3WithApeTagOfTenMillionItems", mp3WithHugeApeTag, "lame"},
    {"OggVorbisChained2000Times", chainedOggVorbis, "oggenc"},
    {"WaveAtOneHertz", waveAtOneHertz, nullptr},
    {"WaveWith512MiBListAfterData", waveWithHugeListAfterData, nullptr},
    {"WaveLoopingForEver", waveLoopingForEver, nullptr},
    {"WaveClaimingADayAndMore", waveClaimingADayAndMore, nullptr},
    {"WaveAt14745600Hertz", waveAtFourteenMegahertz, nullptr},
};

} // namespace

// GoogleTest finds this by the argument's type and prints the name in place of the struct's raw
// bytes.
void PrintTo(const HostileTune& tune, std::ostream* out) {
    *out << tune.name;
}

std::span<const HostileTune> hostileTunes() {
    return kHostileTunes;
}

const HostileTune* hostileTune(const std::string& name) {
    for (const HostileTune& tune : kHostileTunes)
        if (name == tune.name) return &tune;
    return nullptr;
}

} // namespace harness
