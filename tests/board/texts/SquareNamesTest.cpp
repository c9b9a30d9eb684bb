#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "board/node/ChessException.h"
#include "board/texts/SquareNames.h"

TEST(SquareNames, EverySquareRoundTrips)
{
    for (int square = 0; square < 64; ++square) {
        const std::string name = SquareName(square);
        ASSERT_EQ(name.size(), 2u) << square;
        std::string upper = name;
        upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
        EXPECT_EQ(ParseSquareName(name), square) << name;
        EXPECT_EQ(ParseSquareName(upper), square) << upper;
        EXPECT_EQ(String2Square(name), square) << name;
        EXPECT_EQ(String2Square(upper), square) << upper;
    }
    EXPECT_EQ(SquareName(0), "a1");
    EXPECT_EQ(SquareName(28), "e4");
    EXPECT_EQ(SquareName(63), "h8");
    EXPECT_EQ(String2Square("e4x"), 28); // only two characters are read
}

TEST(SquareNames, SquaresOffTheBoardKeepTheArithmetic)
{
    EXPECT_EQ(SquareName(64), "a9");
    EXPECT_EQ(SquareName(255), "h32");
}

TEST(SquareNames, BadNamesAreRefused)
{
    for (const char* text : {"i1", "a9", "a0", "", "e", "4e", " e4", "I1", "`1"}) {
        EXPECT_EQ(ParseSquareName(text), std::nullopt) << text;
        try {
            String2Square(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ChessException& e) {
            EXPECT_EQ(e.Message(), std::string("Error in String2Square() ") + text);
        }
    }
}
