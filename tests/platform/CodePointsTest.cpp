#include "platform/CodePoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// Counting and cutting agree: a cut after n characters holds n of them (or
// the whole text), never splits a character, and a cut at the count keeps
// every byte.
TEST(CodePoints, CountAndCutAgree)
{
    struct TCase {
        std::string text;
        size_t count;
    } const cases[] = {
        {"", 0}, {"abc", 3}, {"żółw", 4}, {"Позначте", 8}, {"a€b", 3}, {"\xF0\x9F\x98\x80x", 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::CountCodePoints(c.text), c.count);
        EXPECT_EQ(platform::CutToCodePoints(c.text, c.count), c.text);
        for (size_t n = 0; n <= c.count + 1; ++n) {
            const std::string_view cut = platform::CutToCodePoints(c.text, n);
            EXPECT_EQ(platform::CountCodePoints(cut), std::min(n, c.count)) << n;
            EXPECT_EQ(c.text.compare(0, cut.size(), cut), 0);
            EXPECT_TRUE(cut.size() == c.text.size() || (static_cast<unsigned char>(c.text[cut.size()]) & 0xC0) != 0x80);
        }
    }
}

// The character before a position is decoded whole, and letters and digits
// of every script count as such; signs and punctuation do not.
TEST(CodePoints, TheCharacterBeforeAPositionAndItsClass)
{
    struct TCase {
        std::string text;
        char32_t before; // the character that ends the text
        bool bLetterOrDigit;
    } const cases[] = {
        {"a", U'a', true},       {"x7", U'7', true},       {"x ", U' ', false},    {"Ä", U'Ä', true},
        {"ż", U'ż', true},       {"Ж", U'Ж', true},        {"a«", U'«', false},    {"—", U'—', false},
        {"٣", U'٣', true},       {"\xF0\x9F\x98\x80", U'\U0001F600', false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::CodePointBefore(c.text, c.text.size()), c.before);
        EXPECT_EQ(platform::IsLetterOrDigit(c.before), c.bLetterOrDigit);
    }
    EXPECT_EQ(platform::CodePointBefore("ab", 0), 0u);
    EXPECT_EQ(platform::CodePointBefore("żb", 2), U'ż');
}
