#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "support/TestMoves.h"
#include "board/predicates/reach/LastMovedPieceEnPrise.h"

using namespace test_support;

TEST(LastMovedPieceEnPrise, CapturersAgainstDefenders)
{
    struct TCase {
        const char* m_fen;
        const char* m_move;
        bool m_bEnPrise;
        const char* m_why;
    };
    const TCase cases[] = {
        {"4k3/8/8/8/8/3p4/8/4K3 w - - 0 1", "e1f1", false, "a king move"},
        {"4k3/8/7p/6r1/8/8/8/2B1K3 w - - 0 1", "c1g5", false, "the bishop took a rook"},
        {"4k3/8/3p4/4n3/8/5N2/8/4K3 w - - 0 1", "f3e5", true, "a pawn retakes the knight"},
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "d1d7", true, "only the king takes, nothing defends"},
        {"4k3/8/2K5/8/8/8/8/3R4 w - - 0 1", "d1d7", false, "the white king defends"},
        {"3r3k/8/8/q7/4PN2/8/8/7K w - - 0 1", "f4d5", false, "two capturers, the queen dearer than the pawn"},
        {"3r3k/3r4/8/8/8/8/8/Q2R3K w - - 0 1", "a1d4", true, "a rook takes the queen"},
        {"4k3/8/2n5/1B6/8/5N2/8/4K3 w - - 0 1", "f3e5", false, "the only capturer is pinned"},
        {"4k3/8/2n5/8/8/5N2/8/4K3 w - - 0 1", "f3e5", true, "the same knight free, nothing defends"},
    };
    for (const TCase& c : cases) {
        TRootPosition position(c.m_fen, 5);
        TChessboard* child = PlayMove(position.Root(), c.m_move);
        ASSERT_NE(child, nullptr) << c.m_why;
        EXPECT_EQ(IsLastMovedPieceEnPrise(*child), c.m_bEnPrise) << c.m_why;
    }
}
