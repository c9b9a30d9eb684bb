// Material values, the thin-force test, the key diagonal, the seventh-rank
// queen pattern, repeated queen checks and the promotion patterns: hand
// cases, and the next-move promotion test against the move maker.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/predicates/figures/OneColourPlay.h"
#include "board/predicates/scans/PawnRaceTests.h"
#include "board/predicates/pawns/PromotionPatterns.h"
#include "board/predicates/figures/StaticPatterns.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(StaticPatterns, MaterialAndThinForce)
{
    TChessboard kings = BoardFromFen("4k3/8/8/8/8/8/8/4K3 w");
    EXPECT_EQ(WhiteMaterialValue(kings), 0);
    EXPECT_EQ(BlackMaterialValue(kings), 0);
    TChessboard queens = BoardFromFen("QQQQQQQQ/8/8/8/3k4/8/8/Q3K3 w");
    EXPECT_EQ(WhiteMaterialValue(queens), 81);

    struct TCase {
        const char* fen;
        bool limited;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/3NKN2 w", true},     // two knights, no pawns
        {"4k3/p7/8/8/8/8/8/3QKN2 w", false},   // queen and knight, a pawn
        {"4k3/p7/8/8/8/8/8/2B1KB2 w", true},   // two bishops
        {"4k3/p7/8/8/8/8/8/2BNKB2 w", false},  // three minors, a pawn
        {"4k3/8/8/8/8/8/8/2BNKB2 w", true},    // three minors, nothing else
        {"3rkr2/3n4/8/8/8/8/P7/2BNKB2 w", true}, // few black men near the king
        // Three pawns three files off and three ranks down are not close to
        // the king: only the box two files either side, two ranks below and
        // one above counts.
        {"4k3/8/1P6/1P5P/8/8/r7/rr1NNB1K w", true},
        {"8/8/4k3/8/2PP1P2/8/r7/rr1NNB1K w", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        EXPECT_EQ(IsWhiteForceLimited(BoardFromFen(c.fen)), c.limited);
    }
}

TEST(StaticPatterns, KeyDiagonal)
{
    const uint16_t c1h6 = 2 | (47 << 8);
    EXPECT_TRUE(AreSquaresOnDiagonal(SquareOf("f4"), c1h6));
    EXPECT_FALSE(AreSquaresOnDiagonal(SquareOf("e4"), c1h6));
    // On a1-h8 every multiple of 7 passes as well, across the board's edge.
    const uint16_t a1h8 = 0 | (63 << 8);
    EXPECT_TRUE(AreSquaresOnDiagonal(SquareOf("e5"), a1h8));
    EXPECT_TRUE(AreSquaresOnDiagonal(SquareOf("h1"), a1h8));
    EXPECT_TRUE(AreSquaresOnDiagonal(SquareOf("e4"), a1h8)); // 28
    EXPECT_FALSE(AreSquaresOnDiagonal(SquareOf("e3"), a1h8));
}

TEST(StaticPatterns, SeventhRankQueenAndPawn)
{
    EXPECT_TRUE(IsQueenAndPawnSeventhRankWin(BoardFromFen("8/5QPk/8/6K1/8/8/8/8 w")));
    EXPECT_TRUE(IsQueenAndPawnSeventhRankWin(BoardFromFen("8/kPQ5/8/8/2K5/8/8/8 w")));
    // A black rook takes on f7; the white king too far; g8 taken.
    EXPECT_FALSE(IsQueenAndPawnSeventhRankWin(BoardFromFen("8/r4QPk/8/6K1/8/8/8/8 w")));
    EXPECT_FALSE(IsQueenAndPawnSeventhRankWin(BoardFromFen("8/5QPk/8/8/8/6K1/8/8 w")));
    EXPECT_FALSE(IsQueenAndPawnSeventhRankWin(BoardFromFen("6n1/5QPk/8/6K1/8/8/8/8 w")));
}

TEST(StaticPatterns, FourQueenChecksInARow)
{
    TRootPosition root("4k3/8/8/3q4/8/8/R7/7K b - - 0 1");
    TChessboard* node = &root.Root();
    std::vector<bool> repeated;
    for (const char* move : {"d5d1", "h1h2", "d1d6", "h2h1", "d6d1", "h1h2", "d1d6"}) {
        node = PlayMove(*node, move);
        ASSERT_NE(node, nullptr) << move;
        if (!node->IsWhiteToMove())
            continue;
        repeated.push_back(HasBlackQueenCheckedRepeatedly(*node));
    }
    EXPECT_EQ(repeated, (std::vector<bool>{false, false, false, true}));
}

TEST(StaticPatterns, PromotionPatterns)
{
    const auto promotes = [](const char* fen) {
        TChessboard board = BoardFromFen(fen);
        return CanWhitePawnPromoteOnNextMove(board);
    };
    // c7 is pinned along the seventh rank against the king on h7.
    EXPECT_FALSE(promotes("4k3/r1P4K/8/8/8/8/8/8 w"));
    EXPECT_TRUE(promotes("4k3/2P4K/8/8/8/8/8/8 w"));
    // b8 is legal: that the rook behind the pawn takes the new piece there
    // is not the test's question.
    EXPECT_TRUE(promotes("4k3/1P6/8/1r6/8/8/8/4K3 w"));
    // In check only a promotion that meets the check counts.
    EXPECT_FALSE(promotes("4k3/1P6/8/8/8/8/8/r3K3 w"));
    EXPECT_TRUE(promotes("1r2k3/P7/8/8/8/8/8/1K6 w"));

    TChessboard knight = BoardFromFen("7k/3P4/8/4n3/8/8/8/K7 b");
    EXPECT_TRUE(CanBlackManTakeWhitePawnOnSeventh(knight, SquareOf("e5")));
    TChessboard pinned = BoardFromFen("7k/3P4/8/4n3/8/2B5/8/K7 b"); // pinned on the long diagonal
    EXPECT_FALSE(CanBlackManTakeWhitePawnOnSeventh(pinned, SquareOf("e5")));

    EXPECT_TRUE(IsBlockedBlackPawnBackedByHeavyPiece(BoardFromFen("k7/8/7r/8/8/8/7p/K6B w")));
    EXPECT_FALSE(IsBlockedBlackPawnBackedByHeavyPiece(BoardFromFen("k7/8/7r/8/8/8/6pp/K6B w")));
    EXPECT_FALSE(IsBlockedBlackPawnBackedByHeavyPiece(BoardFromFen("k7/8/7r/8/7n/8/7p/K6B w")));
}

TEST(StaticPatterns, NextMovePromotionAgreesWithTheMoveMaker)
{
    int promoting = 0, unsafe = 0;
    auto check = [&](TChessboard& node) {
        if (!node.IsWhiteToMove() || MayRefuseForMaterial(node))
            return;
        // Some promotion the maker accepts; one Black can take at once
        // counts as well.
        bool legal = false, safe = false;
        for (const TMove& m : MovesAcceptedByMaker(node)) {
            if ((m.m_flags & MOVE_PROMOTION_MASK) == 0)
                continue;
            legal = true;
            TChessboard& child = CopyToChildSlot(node);
            TMove made = m;
            ASSERT_TRUE(child.MakeWhiteMove(made));
            bool taken = false;
            for (const TMove& reply : MovesAcceptedByMaker(child))
                taken = taken || reply.m_to == m.m_to;
            safe = safe || !taken;
        }
        promoting += legal;
        unsafe += legal && !safe;
        ASSERT_EQ(CanWhitePawnPromoteOnNextMove(node), legal);
    };
    uint32_t seed = 233;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 6, 80, seed++, check);
    for (const std::string& fen : CorpusFens())
        PlayRandomGames(fen, 1, 12, seed++, check);
    EXPECT_GT(promoting, 50);
    EXPECT_GT(unsafe, 5);
}

// A square of 255 ("none", as the finders answer) passed on by a caller
// gets a plain answer instead of a read outside the board.
TEST(StaticPatterns, NoSquareGetsAPlainAnswer)
{
    TChessboard b = BoardFromFen("r3k3/1p6/8/8/8/8/1P6/R3K3 w");
    EXPECT_FALSE(CanBlackManTakeWhitePawnOnSeventh(b, NO_SQUARE));
    EXPECT_FALSE(CanBlackPawnMoveLegally(b, NO_SQUARE));
    EXPECT_FALSE(CanBlackPawnCaptureFrom(b, NO_SQUARE));
    EXPECT_FALSE(CanBlackPawnStepToAttack(b, NO_SQUARE));
    EXPECT_FALSE(IsPromotingWhitePawnUnstoppable(b, NO_SQUARE));
    EXPECT_FALSE(IsBlackPawnUnstoppable(b, NO_SQUARE));
    EXPECT_TRUE(IsSquareHarmlessNextToBlackKing(b, NO_SQUARE));
    EXPECT_EQ(GetKnightApproachSquares(NO_SQUARE, b.BlackKingSquare()) & 0xFF, 0u);
}

TEST(StaticPatterns, WrongBishopFlag)
{
    struct TCase {
        const char* fen;
        bool wrong;
    } cases[] = {
        {"7k/8/8/P7/8/8/P7/2B1K3 w - - 0 1", true},    // a dark bishop, a8 is light
        {"7k/8/8/P7/8/8/P7/3BK3 w - - 0 1", false},    // the bishop guards a8
        {"7k/8/8/P7/8/8/PP6/2B1K3 w - - 0 1", false},  // a b-pawn as well
        {"7k/8/8/P7/8/8/P7/2BBK3 w - - 0 1", false},   // bishops of both colours
        {"7k/8/8/P7/8/8/P7/2B1K1N1 w - - 0 1", false}, // a knight as well
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        for (bool bBefore : {false, true}) {
            TRootPosition root(c.fen);
            TChessboard& b = root.Root();
            b.m_kingFlags = static_cast<uint16_t>(bBefore ? b.m_kingFlags | KF_WRONG_BISHOP : b.m_kingFlags & ~KF_WRONG_BISHOP);
            const uint16_t others = b.m_kingFlags & ~KF_WRONG_BISHOP;
            UpdateWrongBishopFlag(b);
            EXPECT_EQ((b.m_kingFlags & KF_WRONG_BISHOP) != 0, c.wrong);
            EXPECT_EQ(b.m_kingFlags & ~KF_WRONG_BISHOP, others);
        }
    }
}

TEST(StaticPatterns, QueenAgainstPawnWall)
{
    struct TCase {
        const char* fen;
        int expected;
        const char* why;
    };
    // Kb5 a square from the edge above b4 blocking b3, a6 c6 b4 round it, Kg1
    // under g2 that h3 protects; Qe8 White's only officer.
    const TCase cases[] = {
        {"4Q3/8/p1p5/1k6/1p6/1P5p/6p1/6K1 b - - 0 1", 1, "the pattern, king on the fifth rank"},
        {"4Q3/8/8/p1p5/1k6/1p5p/1P4p1/6K1 b - - 0 1", 255, "the pattern, king on the fourth rank"},
        {"4Q3/8/p1p5/1k6/1p6/1P6/6p1/6K1 b - - 0 1", 0, "g2 unprotected"},
        {"4Q3/p7/p1p5/1k6/1p6/1P5p/6p1/6K1 b - - 0 1", 1, "a7 outside the box"},
        {"4Q3/8/ppp5/1k6/1p6/1P5p/6p1/6K1 b - - 0 1", 0, "four pawns round the king"},
        {"4Q3/8/p1p5/1k6/pp6/1P5p/6p1/6K1 b - - 0 1", 0, "a pawn beside b4"},
        {"4Q3/8/p1p5/1k6/1p6/1P5p/6p1/R5K1 b - - 0 1", 0, "a white rook besides the queen"},
        {"4Q3/8/p1p5/1k6/1p6/1P5p/6p1/n5K1 b - - 0 1", 0, "a black knight that can move"},
        {"4Q3/8/1p1p4/2k5/2p5/2P4p/6p1/6K1 b - - 0 1", 0, "king two squares from the edge"},
        {"4Q3/8/p1p5/1k6/1p6/1P5p/6p1/6K1 w - - 0 1", 1, "White to move"},
        {"4Q3/3P4/p1p5/1k6/1p6/1P5p/6p1/6K1 w - - 0 1", 0, "d7 promotes"},
        // With twenty moves left and no black man in its way, the e-pawn
        // outruns Black by the pawn race count.
        {"4Q3/8/p1p5/1k6/1p6/1P5p/4P1p1/6K1 b - - 0 1", 0, "the e-pawn runs"},
    };
    for (const TCase& c : cases) {
        TRootPosition root(c.fen, -1);
        TChessboard& b = root.Root();
        EXPECT_EQ(Unchanged(b, [&] { return static_cast<int>(MatchQueenAgainstPawnWallPattern(b)); }), c.expected)
            << c.why;
    }
}
