#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/checks/BlackQueenChecks.h"
#include "board/predicates/reach/BlackPieceSteps.h"
#include "support/TestMoves.h"

using test_support::SquareOf;

TEST(BlackPieceSteps, PinnedStepsAndCheckingMoves)
{
    // A rook on e7 pinned on the e-file steps along it; a bishop there
    // cannot step at all.
    TRootPosition rook("4k3/4r3/8/8/8/8/8/K3R3 b - - 0 1");
    EXPECT_TRUE(CanBlackPieceStepOrthogonally(rook.Root(), 4, 6));
    TRootPosition bishop("4k3/4b3/8/8/8/8/8/K3R3 b - - 0 1");
    EXPECT_FALSE(CanBlackPieceStepDiagonally(bishop.Root(), 4, 6));
    // Unpinned, the bishop steps; the second step of the rook past e6 too.
    TRootPosition free("4k3/4b3/8/8/8/8/8/K7 b - - 0 1");
    EXPECT_TRUE(CanBlackPieceStepDiagonally(free.Root(), 4, 6));
    EXPECT_TRUE(HasSecondBlackStep(rook.Root(), 4, 6, 4, 5));
    // A queen boxed in by its own men has no checking move; freed, it has.
    TRootPosition boxed("7k/8/8/8/8/1bbb4/1bqb4/1bbb3K b - - 0 1");
    EXPECT_FALSE(HasBlackQueenCheckingMove(boxed.Root(), SquareOf("c2")));
    TRootPosition open("7k/8/8/8/8/8/2q5/4K3 b - - 0 1");
    EXPECT_TRUE(HasBlackQueenCheckingMove(open.Root(), SquareOf("c2")));
}

// The safe form drops the checks onto a square White can take on: with d1
// the queen's only checking square, a knight covering d1 leaves it none.
TEST(BlackPieceSteps, SafeCheckingMovesSkipCoveredSquares)
{
    TRootPosition free("7k/8/8/8/8/1bbb4/1bqb4/1bb4K b - - 0 1");
    EXPECT_TRUE(HasBlackQueenCheckingMove(free.Root(), SquareOf("c2")));
    EXPECT_TRUE(HasBlackQueenSafeCheckingMove(free.Root(), SquareOf("c2")));
    TRootPosition covered("7k/8/8/8/8/1bbbN3/1bqb4/1bb4K b - - 0 1");
    EXPECT_TRUE(HasBlackQueenCheckingMove(covered.Root(), SquareOf("c2")));
    EXPECT_FALSE(HasBlackQueenSafeCheckingMove(covered.Root(), SquareOf("c2")));
    TRootPosition boxed("7k/8/8/8/8/1bbb4/1bqb4/1bbb3K b - - 0 1");
    EXPECT_FALSE(HasBlackQueenSafeCheckingMove(boxed.Root(), SquareOf("c2"))) << "no checking move at all";
}
