// Races of passed pawns against knights, bishops and line pieces.

#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/RootPosition.h"
#include "board/node/SquareList.h"
#include "board/predicates/pawns/PawnRaceSearches.h"
#include "board/predicates/scans/OfficerReach.h"
#include "support/BruteForce.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(PawnRaceSearches, KnightCatch)
{
    // Ahead on the pawn's file the knight catches at once.
    TRootPosition ahead("7k/8/2n5/8/2P5/8/8/K7 w - - 0 1", 9);
    EXPECT_TRUE(Unchanged(ahead.Root(), [&] { return CanBlackKnightCatchWhitePawn(ahead.Root(), Sq("c6"), 2, 3); }));
    // Far behind a pawn about to promote: never.
    TRootPosition far("8/P7/8/8/8/8/7n/K6k w - - 0 1", 9);
    EXPECT_FALSE(CanBlackKnightCatchWhitePawn(far.Root(), Sq("h2"), 0, 6));
    EXPECT_FALSE(CanBlackKnightCatchWhitePawn(far.Root(), Sq("a7"), 0, 6));
}

TEST(PawnRaceSearches, BishopSpread)
{
    // From a1 the whole long diagonal is one bishop move away: over the
    // white king on c3 and onto the bishop's own square h8.
    TRootPosition position("7b/8/8/8/8/2K5/8/k7 w - - 0 1", 9);
    TChessboard& node = position.Root();
    int8_t distances[64];
    std::memset(distances, -1, sizeof distances);
    distances[Sq("a1")] = 0;
    TSquareList64 frontier;
    frontier.m_squares[0] = static_cast<uint8_t>(Sq("a1"));
    frontier.m_nCount = 1;
    Unchanged(node, [&] {
        SpreadBlackBishopDistances(node, distances, frontier, Sq("h8"));
        return 0;
    });
    EXPECT_EQ(distances[Sq("c3")], 1);
    EXPECT_EQ(distances[Sq("e5")], 1);
    EXPECT_EQ(distances[Sq("h8")], 1);
    // b2 is expanded (the black king guards it against White's king): a3
    // and c1 are two moves away.
    EXPECT_EQ(distances[Sq("a3")], 2);
    EXPECT_EQ(distances[Sq("c1")], 2);
    EXPECT_EQ(frontier.m_nCount, 0);
}

TEST(PawnRaceSearches, LineWalkAndStoppingAPawn)
{
    TRootPosition loose("k7/8/8/8/n7/8/8/R3K3 w - - 0 1", 9);
    EXPECT_TRUE(Unchanged(loose.Root(), [&] { return CanWhiteLinePieceClearPath(loose.Root(), 0, 0, 0, 7); }));
    TRootPosition defended("k7/8/8/1p6/n7/8/8/R3K3 w - - 0 1", 9);
    EXPECT_FALSE(CanWhiteLinePieceClearPath(defended.Root(), 0, 0, 0, 7));
    TRootPosition pawn("k7/8/8/8/8/8/P7/R3K3 w - - 0 1", 9);
    EXPECT_FALSE(CanWhiteLinePieceClearPath(pawn.Root(), 0, 0, 0, 7));
    // The queen gets to the black pawn's path.
    TRootPosition queen("7k/8/8/3p4/8/8/7Q/K7 w - - 0 1", 9);
    EXPECT_TRUE(CanWhitePieceStopBlackPawn(queen.Root(), Sq("d5")));
    TRootPosition none("7k/8/8/3p4/8/8/8/K7 w - - 0 1", 9);
    EXPECT_FALSE(CanWhitePieceStopBlackPawn(none.Root(), Sq("d5")));
}

TEST(PawnRaceSearches, RookAndBishopReachInOneOrTwoMoves)
{
    const struct {
        const char* fen;
        const char* from;
        const char* to;
        int moves;
        bool bReaches;
    } cases[] = {
        // Along its own line in one move, off its lines only in two, through
        // a corner that the lines to both squares reach over empty squares.
        {"k7/8/8/8/8/8/8/R6K w - - 0 1", "a1", "a7", 1, true},
        {"k7/8/8/8/8/8/8/R6K w - - 0 1", "a1", "c5", 1, false},
        {"k7/8/8/8/8/8/8/R6K w - - 0 1", "a1", "c5", 2, true},
        // a5 is walled off by the a3 pawn, c1 is guarded by the knight.
        {"k7/8/8/8/8/p2n4/8/R6K w - - 0 1", "a1", "c5", 2, false},
        {"k7/8/8/8/8/8/8/2B4K w - - 0 1", "c1", "f4", 1, true},
        {"k7/8/8/8/8/8/8/2B4K w - - 0 1", "c1", "e5", 1, false},
        {"k7/8/8/8/8/8/8/2B4K w - - 0 1", "c1", "e5", 2, true},
        // Its own pawns close both diagonals.
        {"k7/8/8/8/8/8/1P1P4/2B4K w - - 0 1", "c1", "e5", 2, false},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, 9);
        const bool bRook = p.Root().m_squares[Sq(c.from)] == WHITE_ROOK;
        const int to = Sq(c.to);
        const bool bReaches = bRook ? CanRookReachSquareInTwo(p.Root(), Sq(c.from), to & 7, to >> 3, c.moves < 2)
                                    : CanBishopReachSquareInTwo(p.Root(), Sq(c.from), to & 7, to >> 3, c.moves < 2);
        EXPECT_EQ(bReaches, c.bReaches) << c.fen << " " << c.to << " " << c.moves;
    }
    // A rook stops a black pawn whose way it reaches: no more only queens and
    // knights.
    TRootPosition rook("7k/8/8/3p4/8/8/R7/K7 w - - 0 1", 9);
    EXPECT_TRUE(CanWhitePieceStopBlackPawn(rook.Root(), Sq("d5")));
}
