// Typed text is split into code points; broken UTF-8 never eats the characters after it.
#include "backend/sdl/Utf8.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* name;
    std::string text;
    // A broken sequence counts as one U+FFFD however many bytes it has: F4 90 80 80 gives a single
    // one, and E2 82 before z gives one and keeps the z.
    std::vector<uint32_t> points;
};

TEST(Utf8Test, DecodesAndReplacesWhatIsBroken) {
    // A hex escape takes in every hex digit after it, so "\x80" and "b" stay separate literals; z
    // is no hex digit and needs no split.
    const std::vector<Row> rows = {
        {"ascii", "aZ5 ", {'a', 'Z', '5', ' '}},
        {"two bytes", "\xC3\xA9\xC3\x9F", {0xE9, 0xDF}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x8E\xBE", {0x1F3BE}},
        {"lone continuation",
         "a\x80"
         "b",
         {'a', 0xFFFD, 'b'}},
        {"cut short", "\xE2\x82z", {0xFFFD, 'z'}},
        {"cut at the end", "x\xC3", {'x', 0xFFFD}},
        {"overlong slash", "\xC0\xAF", {0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD}},
        {"invalid lead",
         "\xFF"
         "a",
         {0xFFFD, 'a'}},
        {"empty", "", {}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(backend::decodeUtf8(row.text), row.points) << row.name;
    }
}

} // namespace
