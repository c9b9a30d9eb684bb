// Taking the checking man only stalemates Black: every legal White move onto
// its square must leave Black without a move and out of check.

#include <gtest/gtest.h>

#include <cstring>

#include "board/predicates/combined/StalemateCaptures.h"
#include "board/RootPosition.h"

TEST(StalemateCaptures, EveryCaptureOfTheCheckerMustStalemate)
{
    const struct {
        const char* m_fen;
        int m_square;
        bool m_stalemates;
        const char* m_why;
    } cases[] = {
        {"5r1k/5K2/6P1/8/8/8/8/8 w - - 0 1", 61, true, "Kxf8 is the only capture and leaves Kh8 without a move"},
        {"5r1k/5K2/6P1/p7/8/8/8/8 w - - 0 1", 61, false, "the a-pawn can still move"},
        {"R4r1k/5K2/6P1/8/8/8/8/8 w - - 0 1", 61, false, "Rxf8 gives check"},
        {"5r1k/5K2/6P1/8/8/8/8/8 w - - 0 1", 255, false, "a square off the board"},
        {"5r1k/5K2/6P1/8/8/8/8/8 w - - 0 1", 53, false, "a square holding a white man"},
    };
    for (const auto& c : cases) {
        TRootPosition root(c.m_fen, 9);
        TChessboard& b = root.Root();
        const TChessboard before = b;
        EXPECT_EQ(DoAllPieceMovesStalemate(b, c.m_square), c.m_stalemates) << c.m_why;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof before), 0) << c.m_why;
    }
}
