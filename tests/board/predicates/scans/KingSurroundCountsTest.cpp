#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/scans/KingSurroundCounts.h"
#include "board/node/Chessboard.h"

TEST(KingSurroundCounts, OfficersHemmedInAndTheKingsSquare)
{
    // The bishop on a8 is boxed in by its own pawn on b7.
    TRootPosition boxed("b7/1p6/8/8/8/8/8/k6K w - - 0 1");
    EXPECT_TRUE(AreBlackOfficersImmobile(boxed.Root()));
    // Next to its own king diagonally, the bishop counts the king's square as free.
    TRootPosition besideKing("b7/1k6/8/8/8/8/8/7K w - - 0 1");
    EXPECT_FALSE(AreBlackOfficersImmobile(besideKing.Root()));
}

TEST(KingSurroundCounts, BoxesAroundTheBlackKing)
{
    // King on e5: a box of radius 2 reaches rank 3; with the white-pawn rule
    // it is stretched to the second rank.
    TRootPosition p("8/8/8/4k3/8/8/3P4/7K w - - 0 1");
    EXPECT_EQ(CountWhitePawnsNearBlackKing(p.Root(), 1), 1);
    EXPECT_EQ(CountWhitePawnsNearBlackKing(p.Root(), 0), 0);
}

TEST(KingSurroundCounts, MenNextToTheKingAgreeWithTheDistanceOverTheBoard)
{
    // The counts of the king's box against every square at distance one,
    // with the king in a corner, on an edge and inside.
    const char* const fens[] = {
        "kn6/pb6/8/8/8/8/8/7K w - - 0 1",   "7k/6qp/6rn/8/8/8/8/1K6 w - - 0 1", "8/8/2nbr3/2pkp3/2qPb3/8/8/K7 w - - 0 1",
        "8/8/8/8/8/8/1p6/1kn4K w - - 0 1",   "4k3/3prp2/8/8/8/8/8/4K3 w - - 0 1", "8/8/8/8/3k4/8/8/4K3 w - - 0 1",
        "8/8/8/8/7n/6bk/6pp/K7 w - - 0 1",
    };
    for (const char* fen : fens) {
        TRootPosition position(fen);
        const TChessboard& b = position.Root();
        const int king = b.BlackKingSquare();
        int men = 0, officers = 0;
        for (int s = 0; s < 64; ++s) {
            const TPieceCode code = b.m_squares[s];
            if (SquareDistance(s, king) > 1 || !(code & COLOR_BLACK) || code == BLACK_KING || !(code & KIND_MASK))
                continue;
            ++men;
            officers += PieceKind(code) != KIND_PAWN ? 1 : 0;
        }
        EXPECT_EQ(CountBlackPiecesNextToKing(b), men) << fen;
        EXPECT_EQ(CountBlackOfficersNextToKing(b), officers) << fen;
    }
}

TEST(KingSurroundCounts, QueenWithoutSafeSquares)
{
    // The black queen on a8 walled in by its own knight and pawns.
    TRootPosition caught("qn6/pp6/8/8/8/8/8/k5K1 w - - 0 1");
    EXPECT_TRUE(IsBlackQueenWithoutSafeLineSquare(caught.Root(), 56));
    TRootPosition free("q7/1p6/8/8/8/8/8/k5K1 w - - 0 1");
    EXPECT_FALSE(IsBlackQueenWithoutSafeLineSquare(free.Root(), 56));
}
