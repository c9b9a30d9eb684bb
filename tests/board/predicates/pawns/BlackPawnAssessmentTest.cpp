// The assessment of one black pawn and the pawn lists built on it.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/node/SquareList.h"
#include "board/predicates/pawns/BlackPawnAssessment.h"
#include "support/BruteForce.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(BlackPawnAssessment, EdgeCases)
{
    struct TCase {
        const char* fen;
        const char* pawn;
        int expected;
        uint8_t flag;
    };
    const TCase cases[] = {
        {"7k/8/8/8/4K3/3p4/8/8 w - - 0 1", "d3", -2, 0},      // the king takes it
        {"K7/8/7k/8/8/5N2/3p2p1/8 w - - 0 1", "d2", -1, 0},   // taking it gives up g1
        {"K7/8/8/8/2k5/5N2/3p2p1/8 w - - 0 1", "d2", -2, 0},   // ... but with check
        {"7k/8/8/4p3/R2p4/8/8/K7 w - - 0 1", "d4", -1, 0},    // defended, attacked by the single rook
        {"7k/8/8/8/8/8/3p4/2N4K b - - 0 1", "d2", 1, 0},      // takes the loose knight at once
        {"7k/8/8/8/3p4/8/3p4/K7 w - - 0 1", "d4", 0, 0},      // its own pawn below
        {"K6k/8/8/3p4/8/8/3R4/8 b - - 0 1", "d5", 0, 1},      // the rook alone holds the file
        {"K6k/8/8/3p4/8/8/2PR4/8 b - - 0 1", "d5", 0, 0},     // ... with a white pawn below
        {"7k/8/8/3p4/8/4K3/8/8 b - - 0 1", "d5", 0, 0},       // the king beside the path
    };
    for (const TCase& c : cases) {
        TRootPosition position(c.fen, c.fen[std::string(c.fen).find(' ') + 1] == 'w' ? 9 : 10);
        TChessboard& node = position.Root();
        uint8_t flag = 0;
        EXPECT_EQ(Unchanged(node, [&] { return AssessBlackPawn(node, Sq(c.pawn) & 7, Sq(c.pawn) >> 3, &flag); }), c.expected)
            << c.fen;
        EXPECT_EQ(flag, c.flag) << c.fen;
    }
}

TEST(BlackPawnAssessment, TheLists)
{
    // Nothing stops d4, the knight can take it, and the white-king
    // neighbourhood test of its square holds too: tag 2.
    TRootPosition position("7k/8/8/1N6/3p4/8/8/K7 w - - 0 1", 9);
    TSquareList pawns, blockaded;
    uint8_t tags[23] = {};
    CollectBlackPawnDataEx(position.Root(), pawns, tags, blockaded);
    ASSERT_EQ(pawns.m_nCount, 1);
    EXPECT_EQ(pawns.m_squares[0], Sq("d4"));
    EXPECT_EQ(tags[0], 2);
    EXPECT_EQ(blockaded.m_nCount, 0);

    // The rook alone holds d5's file: the pawn is listed as blockaded.
    TRootPosition held("K6k/8/8/3p4/8/8/3R4/8 b - - 0 1", 10);
    TSquareList none, blocked;
    CollectBlackPawnDataEx(held.Root(), none, tags, blocked);
    EXPECT_EQ(none.m_nCount, 0);
    ASSERT_EQ(blocked.m_nCount, 1);
    EXPECT_EQ(blocked.m_squares[0], Sq("d5"));
}
