// The one UTF-8 decoder: well-formed sequences give their code points, and every byte
// that begins none stands for itself as a Latin-1 character, never swallowing the next.
#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Utf8Case {
    const char* name;
    std::string text;
    std::vector<uint32_t> points;
};

void PrintTo(const Utf8Case& c, std::ostream* out) {
    *out << "bytes";
    // Going through uint8_t first keeps a byte such as C3 from being printed as ffffffc3 where
    // char is signed.
    for (const char byte : c.text)
        *out << " " << std::hex << static_cast<int>(static_cast<uint8_t>(byte)) << std::dec;
}

// Some texts are split in two because a hex escape takes every hex digit after it: \x80b would be
// read as one number. For ThreeBytes the payload bits of E2 82 AC are 2, 02 and 2C, which join to
// 0x2000 + 0x80 + 0x2C = 0x20AC. In CutShort the sequence breaks off at z, so E2 and 82 each stand
// alone and z survives.
const Utf8Case kCases[] = {
    {"Ascii", "aZ5 ", {'a', 'Z', '5', ' '}},
    {"TwoBytes", "\xC3\xA9\xC3\x9F", {0xE9, 0xDF}},
    {"ThreeBytes", "\xE2\x82\xAC", {0x20AC}},
    {"FourBytes", "\xF0\x9F\x8E\xBE", {0x1F3BE}},
    {"TheLastCodePoint", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
    {"SpanishText", "Seg\xC3\xBAn", {'S', 'e', 'g', 0xFA, 'n'}},
    {"Latin1Text", "Seg\xFAn", {'S', 'e', 'g', 0xFA, 'n'}},
    {"LoneContinuation",
     "a\x80"
     "b",
     {'a', 0x80, 'b'}},
    {"CutShort", "\xE2\x82z", {0xE2, 0x82, 'z'}},
    {"CutAtTheEnd", "x\xC3", {'x', 0xC3}},
    {"OverlongSlash", "\xC0\xAF", {0xC0, 0xAF}},
    {"OverlongThreeBytes", "\xE0\x80\xAF", {0xE0, 0x80, 0xAF}},
    {"Surrogate", "\xED\xA0\x80", {0xED, 0xA0, 0x80}},
    {"AboveTheLastCodePoint", "\xF4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}},
    {"InvalidLead",
     "\xFF"
     "a",
     {0xFF, 'a'}},
    {"Empty", "", {}},
};

class Utf8Decoding : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, GivesEachCodePointAndEndsAtTheEnd) {
    const Utf8Case& c = GetParam();
    std::vector<uint32_t> points;
    size_t pos = 0;
    while (pos < c.text.size()) {
        const size_t before = pos;
        points.push_back(base::nextCodepoint(c.text, pos));
        // nextCodepoint() moves pos itself; without this check a call that did not would keep the
        // loop running forever.
        ASSERT_GT(pos, before) << "no progress at byte " << before;
    }
    // A sequence cut off by the end, as in CutAtTheEnd, must not carry pos past it.
    EXPECT_EQ(pos, c.text.size());
    EXPECT_EQ(points, c.points);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Decoding, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
