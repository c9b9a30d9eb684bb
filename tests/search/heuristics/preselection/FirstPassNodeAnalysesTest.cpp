#include <gtest/gtest.h>

#include <string>

#include "search/heuristics/preselection/FirstPassNodeAnalyses.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

namespace {

uint8_t Sq(const char* name) { return static_cast<uint8_t>(test_support::SquareOf(name)); }

} // namespace

TEST(FirstPassNodeAnalyses, AroundTheBlackKing)
{
    TSearchRoot position("k7/7R/1K6/8/8/8/8/8 w - - 0 1", 3);
    const TChessboard& node = position.Root();
    EXPECT_EQ(CountWhiteAttacksAroundBlackKing(node), 4); // a7 and b7 twice each, b8 free
    EXPECT_EQ(CountWhiteReachAroundBlackKing(node), 4); // the same men can go there

    TSearchRoot diagonal("k7/8/8/8/8/8/8/7K w - - 0 1", 3);
    EXPECT_EQ(CountFreeSquaresOnKingDiagonal(diagonal.Root(), Sq("d5")), 5); // c6, b7 and e4, f3, g2
    EXPECT_EQ(CountFreeSquaresOnKingDiagonal(diagonal.Root(), Sq("b7")), 5); // the king stops the walk at once
}

TEST(FirstPassNodeAnalyses, RookShuttle)
{
    const struct {
        const char* second;
        uint16_t shuttle;
    } cases[] = {
        {"a3", static_cast<uint16_t>((Sq("h1") << 8) | Sq("a3"))},
        {"b3", 0}, // not back to the a-file
    };
    for (const auto& c : cases) {
        TSearchRoot position("7k/8/8/8/8/7R/4K3/R7 w - - 0 1", 9);
        TChessboard* node = &position.Root();
        for (const std::string& move : {std::string("a1h1"), std::string("h8g8"), "h3" + std::string(c.second), std::string("g8f8")}) {
            node = test_support::PlayMove(*node, move);
            ASSERT_NE(node, nullptr) << move;
        }
        EXPECT_EQ(FindWhiteRookShuttle(*node), c.shuttle) << c.second;
    }
}
