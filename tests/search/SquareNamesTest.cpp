#include <gtest/gtest.h>

#include <string>

#include "board/ChessException.h"
#include "search/SquareNames.h"

TEST(SquareNames, EverySquareRoundTrips)
{
    for (int square = 0; square < 64; ++square) {
        const std::string lower = {static_cast<char>('a' + square % 8), static_cast<char>('1' + square / 8)};
        const std::string upper = {static_cast<char>('A' + square % 8), static_cast<char>('1' + square / 8)};
        EXPECT_EQ(String2Square(lower), square) << lower;
        EXPECT_EQ(String2Square(upper), square) << upper;
    }
    EXPECT_EQ(String2Square("a1"), 0);
    EXPECT_EQ(String2Square("H8"), 63);
    EXPECT_EQ(String2Square("e4x"), 28); // only two characters are read
}

TEST(SquareNames, BadNamesThrowTheTextWithTheName)
{
    for (const char* text : {"i1", "a9", "a0", "", "e", "4e", " e4"}) {
        try {
            String2Square(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ChessException& e) {
            EXPECT_EQ(e.Message(), std::string("Error in String2Square() ") + text);
        }
    }
}
