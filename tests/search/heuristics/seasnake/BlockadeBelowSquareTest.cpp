// Does White hold the file below a black pawn?

#include <gtest/gtest.h>

#include "board/node/SquareList.h"
#include "board/predicates/figures/SeaSnakePredicates.h"
#include "board/predicates/scans/BlockedFigurePredicates.h"
#include "search/heuristics/seasnake/BlockadeBelowSquare.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

bool Blockade(const char* fen, const char* pawn, TSquareList& blocking, uint8_t& rook, int8_t excluded = -1)
{
    TSearchRoot position(fen, 10);
    TChessboard& node = position.Root();
    const TSquareList handled;
    return Unchanged(node, [&] {
        return FindBlockadeBelowSquare(node, Sq(pawn) & 7, Sq(pawn) >> 3, handled, blocking, &rook, excluded, false);
    });
}

} // namespace

TEST(BlockadeBelowSquare, PawnsKnightsAndPins)
{
    TSquareList blocking;
    uint8_t rook = 0;
    // Nothing below the pawn and no rook: open.
    EXPECT_FALSE(Blockade("7k/8/8/8/8/8/3p4/K7 b - - 0 1", "d2", blocking, rook, 0));
    EXPECT_EQ(rook, 255);
    // A white pawn right below: held, and listed.
    EXPECT_TRUE(Blockade("7k/8/8/3p4/3P4/8/8/K7 b - - 0 1", "d5", blocking, rook));
    EXPECT_TRUE(blocking.Holds(static_cast<uint8_t>(Sq("d4"))));
    // A white knight diagonally below, the pawn free: the knight falls.
    TSquareList none;
    EXPECT_FALSE(Blockade("7k/8/8/3p4/2N5/8/8/K7 b - - 0 1", "d5", none, rook));
    // The pawn pinned on its file by the rook on d1: the walk goes on down to
    // the rook itself.
    EXPECT_TRUE(Blockade("3k4/8/8/3p4/2N5/8/8/K2R4 b - - 0 1", "d5", none, rook));
    // No rook step with the excluded square below 0.
    EXPECT_FALSE(Blockade("7k/8/8/8/8/8/3p4/R3K3 b - - 0 1", "d2", none, rook, -1));
    EXPECT_EQ(rook, 255);
}

TEST(BlockadeBelowSquare, HemmedInWhiteMen)
{
    // The rook in the corner behind its pawn and knight; the knight has room.
    TSearchRoot position("7k/8/8/8/8/8/P7/RN5K w - - 0 1", 9);
    EXPECT_TRUE(IsWhitePieceBoxedIn(position.Root(), Sq("a1"), false));
    EXPECT_FALSE(IsWhitePieceBoxedIn(position.Root(), Sq("b1"), false));
    // Beside the king the rook is not boxed: the king is no wall.
    TSearchRoot king("7k/8/8/8/8/8/P7/RK6 w - - 0 1", 9);
    EXPECT_FALSE(IsWhitePieceBoxedIn(king.Root(), Sq("a1"), false));
    // The b3 bishop's only free square a4 lies on the edge beside the black
    // king on a5, uncovered: a step there is lost, so the bishop counts as
    // walled in, the c4 pawn's side is done, and the c2 knight frees the d5
    // pawn.
    TSquareList held;
    uint8_t rook = 0;
    EXPECT_FALSE(Blockade("8/8/4p3/k2p4/2P5/1B6/P1N5/7K b - - 0 1", "d5", held, rook));
    TSquareList listed;
    EXPECT_EQ(FindWhitePawnGuardOfSquare(position.Root(), 1, 2, listed), Sq("a2"));
    listed.m_squares[listed.m_nCount++] = static_cast<uint8_t>(Sq("a2"));
    EXPECT_EQ(FindWhitePawnGuardOfSquare(position.Root(), 1, 2, listed), 255);
}
