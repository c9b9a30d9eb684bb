// The white king forking undefended black men, and Black's saving moves.

#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/RootPosition.h"
#include "board/predicates/figures/KingForks.h"

namespace {

uint8_t Forks(const char* fen)
{
    TRootPosition root(fen, 9);
    TChessboard& b = root.Root();
    const TChessboard before = b;
    const uint8_t answer = CanWhiteKingForkBlackPieces(b);
    EXPECT_EQ(std::memcmp(&before, &b, sizeof before), 0) << fen;
    return answer;
}

} // namespace

TEST(KingForks, StepsThatWinAndSavingMoves)
{
    // Kd5 forks the rooks on c6 and e6; Rxd6 guards e6 on a square the king
    // cannot take.  With a black pawn on d6 nothing saves them.
    EXPECT_EQ(Forks("k7/8/2rPr3/8/3K4/8/8/8 w - - 0 1"), 0);
    EXPECT_EQ(Forks("k7/8/2rpr3/8/3K4/8/8/8 w - - 0 1"), 1);
    // Kc5 forks three knights: won without a saving search, and with a black
    // queen on the board three targets are still more than Black can save.
    EXPECT_EQ(Forks("k7/8/1n1n4/8/1n1K4/8/8/8 w - - 0 1"), 1);
    EXPECT_EQ(Forks("k7/8/1n1n4/8/1n1K4/8/8/7q w - - 0 1"), 1);
    // The same knights with the step square c5 covered by a black pawn on b6's
    // place: no king step there, and no fork elsewhere.
    EXPECT_EQ(Forks("k7/8/1p1n4/8/1n1K4/8/8/8 w - - 0 1"), 0);
}

TEST(KingForks, TwoPromotionSquaresCannotBeSaved)
{
    TRootPosition root("k7/1P1P4/8/8/8/8/8/4K3 w - - 0 1", 9);
    const uint8_t targets[2] = {57, 59};
    EXPECT_EQ(CanBlackDefendForkTargets(root.Root(), 2, targets), 0);
    EXPECT_EQ(CanBlackDefendForkTargets(root.Root(), 3, targets), 0);
}

TEST(KingForks, StepJudgesTargetsAsTheKingLeavesItsSquare)
{
    // Kb8 in check from Rh8 steps to b7: with the king gone the rook guards a8
    // alone, as it does c8, so two promotion squares are left to one guard each.
    TRootPosition check("1K5r/P1P5/8/8/8/8/8/7k w - - 0 1", 9);
    EXPECT_TRUE(DoesWhiteKingStepFork(check.Root(), 1, 6));

    // A blocked black pawn is no officer to win: Kd4 attacks only the rook.
    TRootPosition blocked("7k/8/8/3p4/8/2KPr3/8/8 w - - 0 1", 9);
    TChessboard& b = blocked.Root();
    b.m_squares[MakeSquare(3, 4)] = BLOCKED_BLACK_PAWN;
    EXPECT_FALSE(DoesWhiteKingStepFork(b, 3, 3));
}
