#include <gtest/gtest.h>

#include <cstring>

#include "board/movegen/RayTests.h"
#include "board/nodetests/BackgroundSquares.h"
#include "board/texts/RootPosition.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "board/predicates/figures/FigureMobility.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(SmallPositionPredicates, PathWithAPiecePutOnAndTakenOff)
{
    TRootPosition p("7k/8/8/8/8/8/8/R3K3 w - - 0 1");
    TChessboard& b = p.Root();
    const TChessboard before = b;
    // a1-e1 with a pawn on c1: blocked; with the piece off the path: clear.
    EXPECT_FALSE(IsPathClearWithPieceOn(b, 0, 0, 4, 0, WHITE_PAWN, Sq("c1")));
    EXPECT_TRUE(IsPathClearWithPieceOn(b, 0, 0, 4, 0, WHITE_PAWN, Sq("c3")));
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);

    const uint8_t list[] = {4, 0}; // e1, a1
    EXPECT_FALSE(HasBlackRookOrQueenOn(b.m_squares, 2, list));
}

TEST(SmallPositionPredicates, WhitePiecesBlockedByDefendedBlackPawns)
{
    // The king on e2 under the e3 pawn, which the bishop on d4 defends.
    TRootPosition held("k7/8/8/8/3b4/4p3/4K3/7Q w - - 0 1");
    EXPECT_TRUE(AreWhitePiecesBlockedByBlackPawns(held.Root()));
    // Defended only by its king: undefended.
    TRootPosition byKing("8/8/8/8/3k4/4p3/4K3/7Q w - - 0 1");
    EXPECT_FALSE(AreWhitePiecesBlockedByBlackPawns(byKing.Root()));
    // Through a pawn that a knight defends.
    TRootPosition chain("k7/8/4n3/8/3p4/4p3/4K3/7Q w - - 0 1");
    EXPECT_TRUE(AreWhitePiecesBlockedByBlackPawns(chain.Root()));
    // A white king on the seventh rank is never blocked.
    TRootPosition high("k7/4K3/4p3/3b4/8/8/8/7Q w - - 0 1");
    EXPECT_FALSE(AreWhitePiecesBlockedByBlackPawns(high.Root()));
}

TEST(SmallPositionPredicates, BlackRookSafeAgainstAKnightFork)
{
    TRootPosition withKnight("8/8/4r3/8/4k3/8/8/K5N1 w - - 0 1");
    EXPECT_FALSE(IsBlackRookSafe(withKnight.Root()));
    TRootPosition without("8/8/4r3/8/4k3/8/8/K7 w - - 0 1");
    EXPECT_TRUE(IsBlackRookSafe(without.Root()));
    TRootPosition diagonal("8/8/6r1/8/4k3/8/8/K7 w - - 0 1");
    EXPECT_FALSE(IsBlackRookSafe(diagonal.Root()));
}

TEST(FigureMobility, QueenBoxedInOnlyWhenTheKingBlocks)
{
    TRootPosition p("7K/8/8/8/8/8/pp6/qk6 w - - 0 1");
    EXPECT_TRUE(IsBlackFigureBoxedIn(p.Root(), Sq("a1"), true, false));
    EXPECT_FALSE(IsBlackFigureBoxedIn(p.Root(), Sq("a1"), false, false));
}

TEST(FigureMobility, BishopNextToAProtectedWhitePawn)
{
    // Bishop a8, white pawn b7 defended by the pawn on a6 (b7 takes nothing
    // from a6's point of view: a6 guards b7).
    TRootPosition p("b6k/1P6/P7/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(IsBlackFigureBoxedIn(p.Root(), Sq("a8"), true, false));
    // Three black attackers win the pawn: the bishop is free.
    TRootPosition won("br4k1/1P6/P2n4/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(IsBlackFigureBoxedIn(won.Root(), Sq("a8"), true, false));
}

TEST(FigureMobility, PinForMoveAlongAndOffTheLine)
{
    // White rook e4 pinned by the black rook e8 against the king on e1.
    TRootPosition p("4r2k/8/8/8/4R3/8/8/4K3 w - - 0 1");
    TChessboard& b = p.Root();
    const TChessboard before = b;
    EXPECT_FALSE(IsWhitePiecePinnedForMove(b, 4, 3, 4, 6, -1));
    EXPECT_TRUE(IsWhitePiecePinnedForMove(b, 4, 3, 0, 3, -1));
    // Lifting the pinner frees the rook; the node is restored.
    EXPECT_FALSE(IsWhitePiecePinnedForMove(b, 4, 3, 0, 3, Sq("e8")));
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);

    // A piece on the a-file with its king on the b-file is never pinned.
    TRootPosition edge("7k/8/8/8/8/2b5/8/R1K5 w - - 0 1");
    EXPECT_FALSE(IsWhitePiecePinnedForMove(edge.Root(), 0, 0, 0, 5, -1));
    // Black: the knight on d5 pinned by the bishop on a2 against g8.
    TRootPosition knight("6k1/8/8/3n4/8/8/B7/K7 b - - 0 1");
    EXPECT_TRUE(IsBlackPiecePinnedForMove(knight.Root(), 3, 4, 4, 2, -1));
    EXPECT_FALSE(CanBlackPieceStepLegally(knight.Root(), Sq("d5")));
    EXPECT_TRUE(CanBlackPieceStepLegally(knight.Root(), Sq("g8")));
}

TEST(FigureMobility, BlockerStepsAside)
{
    // The rook on h8 is shut in by its pawn on h7, which can step down.
    TRootPosition p("5k1r/7p/8/8/8/8/8/K7 b - - 0 1");
    EXPECT_TRUE(CanBlackBlockerStepAside(p.Root(), Sq("h8")));
    TRootPosition stuck("5k1r/7p/7P/8/8/8/8/K7 b - - 0 1");
    EXPECT_FALSE(CanBlackBlockerStepAside(stuck.Root(), Sq("h8")));
}

TEST(FigureMobility, PawnOrKingMoveSafeOnTheWhiteKingsSquare)
{
    TRootPosition boxed("7k/8/8/8/8/8/PP6/KN6 w - - 0 1");
    EXPECT_FALSE(IsPawnOrKingMoveSafe(boxed.Root(), 0, 0));
    TRootPosition free("7k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(IsPawnOrKingMoveSafe(free.Root(), 0, 0));
}

TEST(BackgroundSquares, HeldFilesLoosePawnsAndQueens)
{
    // e3 stands on the white e2 pawn: background, and loose (no officer
    // defends it); a5 has nothing held below it; d6 is defended by the rook.
    TRootPosition p("3r3k/8/3p4/p7/8/4p3/4P3/Q6K w - - 0 1");
    TSquareList64 background, loose;
    CollectStaticBackgroundSquares(p.Root(), background, loose);
    EXPECT_TRUE(background.Holds(12));  // e2
    EXPECT_TRUE(background.Holds(20));  // e3
    EXPECT_TRUE(background.Holds(59));  // the rook on d8
    EXPECT_FALSE(background.Holds(0));  // the white queen
    EXPECT_FALSE(background.Holds(32)); // a5
    EXPECT_FALSE(background.Holds(43)); // d6: its file below is not held
    EXPECT_FALSE(background.Holds(63)); // the black king
    EXPECT_TRUE(loose.Holds(20));
    EXPECT_EQ(loose.m_nCount, 1);
    // The board member gives the same lists.
    TSquareList64 held, captures;
    CollectUnblockedSquares(p.Root(), held, captures);
    EXPECT_EQ(held.m_nCount, background.m_nCount);
    EXPECT_EQ(captures.m_nCount, loose.m_nCount);
}

TEST(BackgroundSquares, PawnBeneathAPawnIsHeldOnlyByAFigureAbove)
{
    // e3 (on the white e2 pawn) has no officer of its own; the pawn above it
    // on e4 keeps it from being loose only when a black figure covers e4.
    struct {
        const char* fen;
        bool bE3Loose;
    } const cases[] = {
        {"7k/8/6b1/8/4p3/4p3/4P3/Q6K w - - 0 1", false}, // the bishop on g6 covers e4
        {"7k/8/8/3p4/4p3/4p3/4P3/Q6K w - - 0 1", true},  // only the d5 pawn does
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen);
        TSquareList64 background, loose;
        CollectStaticBackgroundSquares(p.Root(), background, loose);
        EXPECT_TRUE(background.Holds(20)) << c.fen;
        EXPECT_EQ(loose.Holds(20), c.bE3Loose) << c.fen;
    }
}
