// Material a white man wins at once, pawns ahead, the file ahead of a pawn,
// the tracing of a man along the line and the White pass on a child.

#include <gtest/gtest.h>

#include <cstring>

#include "board/node/LineFromRoot.h"
#include "board/node/SpecialHeuristics.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/figures/PieceWinsAndHistory.h"
#include "board/predicates/figures/ProfitableCaptures.h"
#include "board/predicates/figures/WhitePieceSafeMoves.h"
#include "support/TestMoves.h"

using test_support::PlayMove;
using test_support::SquareOf;

TEST(PieceWinsAndHistory, WhiteManWinsMaterial)
{
    const struct {
        const char* fen;
        const char* man;
        uint32_t mask;
        bool wins;
    } cases[] = {
        // The king takes a loose rook, not a loose pawn.
        {"7k/8/8/8/8/8/r7/K7 w - - 0 1", "a1", 0, true},
        {"7k/8/8/8/8/8/p7/K7 w - - 0 1", "a1", 0, false},
        // A knight against a defended queen: the queen is worth more.
        {"7k/8/4p3/3q4/8/4N3/8/K7 w - - 0 1", "e3", 0, true},
        // Rook against rook: only with the black king two squares away.
        {"r6k/8/8/8/8/8/8/R6K w - - 0 1", "a1", 0, true},
        {"rk6/8/8/8/8/8/8/R6K w - - 0 1", "a1", 0, false},
        // Under the sweeping-rook heuristic a bishop wins nothing, a pawn still does.
        {"7k/8/8/3r4/8/5B2/8/K7 w - - 0 1", "f3", 0, true},
        {"7k/8/8/3r4/8/5B2/8/K7 w - - 0 1", "f3", SH_SWEEPINGWHITEROOK, false},
        {"7k/8/8/3r4/2P5/8/8/K7 w - - 0 1", "c4", SH_SWEEPINGWHITEROOK, true},
        // A pinned knight takes nothing.
        {"7k/8/8/8/1q6/1r6/3N4/4K3 w - - 0 1", "d2", 0, false},
        {"7k/8/8/8/8/1r6/3N4/4K3 w - - 0 1", "d2", 0, true},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, 1);
        TChessboard& b = p.Root();
        b.m_specialHeuristics = c.mask;
        const TChessboard before = b;
        EXPECT_EQ(CanWhitePieceWinMaterial(b, SquareOf(c.man)), c.wins) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.fen;
    }
}

TEST(PieceWinsAndHistory, PawnsAheadAndTheFileAhead)
{
    TRootPosition p("7k/8/5p2/8/4P3/8/8/K7 w - - 0 1", 1);
    TChessboard& b = p.Root();
    EXPECT_TRUE(IsPawnOrKingAheadOnAdjacentFiles(b, 4, 3));
    EXPECT_FALSE(IsPawnOrKingAheadOnAdjacentFiles(b, 4, 6)) << "nothing above the seventh rank is looked at";
    EXPECT_FALSE(IsPawnOrKingAheadOnAdjacentFiles(b, 1, 3));
    // The black pawn f6 takes on e5; listed as a key square it does not count.
    EXPECT_TRUE(CanBlackContestFileAhead(b, 4, 3, 255, nullptr));
    TSquareList64 keys;
    keys.m_squares[0] = static_cast<uint8_t>(SquareOf("f6"));
    keys.m_nCount = 1;
    EXPECT_FALSE(CanBlackContestFileAhead(b, 4, 3, 255, &keys));
    EXPECT_FALSE(CanBlackContestFileAhead(b, 4, 3, SquareOf("f6"), nullptr));
}

TEST(PieceWinsAndHistory, TracingAndThePass)
{
    TRootPosition p("r6k/8/8/8/8/8/8/R3K2Q w - - 0 1", 9);
    TChessboard* a2 = PlayMove(p.Root(), "a1a2");
    ASSERT_TRUE(a2);
    TChessboard* g8 = PlayMove(*a2, "h8g8");
    ASSERT_TRUE(g8);
    TChessboard* a3 = PlayMove(*g8, "a2a3");
    ASSERT_TRUE(a3);
    // The first move from the root is not followed; later ones are.
    EXPECT_EQ(TLineFromRoot(*a3).Follow(SquareOf("a2"), 1), SquareOf("a3"));
    EXPECT_EQ(TLineFromRoot(*a3).Follow(SquareOf("a1"), 1), SquareOf("a1"));
    EXPECT_EQ(TLineFromRoot(p.Root()).Follow(SquareOf("a1"), 1), SquareOf("a1"));
    TChessboard* taken = PlayMove(*a3, "a8a3");
    ASSERT_TRUE(taken);
    EXPECT_EQ(TLineFromRoot(*taken).Follow(SquareOf("a2"), 1), NO_SQUARE);

    // The pass: White's king to itself, one ply fewer; refused in check.
    TChessboard& child = CopyToChildSlot(*g8);
    ASSERT_TRUE(MakeWhitePassOnChild(child));
    EXPECT_EQ(child.m_lastMove.m_from, SquareOf("e1"));
    EXPECT_EQ(child.m_lastMove.m_to, SquareOf("e1"));
    EXPECT_EQ(child.m_shPliesLeft, g8->m_shPliesLeft - 1);
    TChessboard* check = PlayMove(*a2, "a8e8");
    ASSERT_TRUE(check);
    TChessboard& inCheck = CopyToChildSlot(*check);
    EXPECT_FALSE(MakeWhitePassOnChild(inCheck));
}

TEST(PieceWinsAndHistory, WhiteManSafeMoves)
{
    // The queen takes the loose black queen though every other square is
    // covered; in a double check no man has a safe move.
    TRootPosition take("1k6/8/8/8/8/8/8/Qq4NK w - - 0 1", 1);
    EXPECT_TRUE(HasWhitePieceSafeMove(take.Root(), SquareOf("a1")));
    TRootPosition twice("4r2k/8/8/8/1Q6/3n4/8/4K3 w - - 0 1", 1);
    EXPECT_FALSE(HasWhitePieceSafeMove(twice.Root(), SquareOf("b4")));
    // A rook boxed in by its own men cannot step; a pinned bishop steps along
    // its pin line.
    TRootPosition boxed("k7/8/8/8/8/8/PP6/RN5K w - - 0 1", 1);
    EXPECT_FALSE(CanWhitePieceStep(boxed.Root(), SquareOf("a1")));
    TRootPosition pinned("k7/8/8/8/8/2b5/3B4/4K3 w - - 0 1", 1);
    EXPECT_TRUE(CanWhitePieceStep(pinned.Root(), SquareOf("d2")));
    // A push attacked once and defended once is safe.
    TRootPosition push("k7/8/8/2p5/8/3PP3/8/7K w - - 0 1", 1);
    EXPECT_TRUE(HasWhitePieceSafeMove(push.Root(), SquareOf("d3")));
}

TEST(PieceWinsAndHistory, ProfitableCaptures)
{
    // The pawn takes the defended knight with profit, the queen does not;
    // under the sweeping rook nothing but rooks take.
    TRootPosition p("7k/8/4p3/3n4/2P5/8/3Q4/K7 w - - 0 1", 1);
    TChessboard& b = p.Root();
    const TChessboard before = b;
    EXPECT_EQ(FindGoodWhiteCapturer(b, 3, 4, 255), SquareOf("c4"));
    EXPECT_EQ(FindGoodWhiteCapturer(b, 3, 4, SquareOf("c4")), NO_SQUARE);
    b.m_specialHeuristics = SH_SWEEPINGWHITEROOK;
    EXPECT_EQ(FindGoodWhiteCapturer(b, 3, 4, 255), NO_SQUARE);
    b.m_specialHeuristics = 0;
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    // The queen rather than the rook, both loose.
    TRootPosition both("7k/3q4/8/8/3Q2r1/8/8/K7 w - - 0 1", 1);
    EXPECT_EQ(FindBestCaptureTarget(both.Root(), SquareOf("d4")), SquareOf("d7"));
    // The bishop is taken back on d5 by the pawn; without it, not.
    TRootPosition retaken("7k/8/4p3/3n4/8/1B6/8/K7 w - - 0 1", 1);
    EXPECT_FALSE(CanWhiteDiagonalPieceCaptureOn(retaken.Root(), 3, 4));
    TRootPosition loose("7k/8/8/3n4/8/1B6/8/K7 w - - 0 1", 1);
    EXPECT_TRUE(CanWhiteDiagonalPieceCaptureOn(loose.Root(), 3, 4));
    EXPECT_FALSE(CanWhiteStraightPieceCaptureOn(loose.Root(), 3, 4));
    // After Bb3-c4 the bishop still takes the loose knight.
    EXPECT_TRUE(HasGoodCaptureAfterMove(loose.Root(), 3, 4, SquareOf("b3"), SquareOf("c4")));
    // The knight beside its king: the lone bishop is taken back, but with the
    // excluded queen bearing on d5 too, the king cannot take back.
    TRootPosition byKing("8/8/4k3/3n4/8/1B6/8/K7 w - - 0 1", 1);
    EXPECT_EQ(FindGoodWhiteCapturer(byKing.Root(), 3, 4, 255), NO_SQUARE);
    TRootPosition backed("8/8/4k3/3n4/8/1B6/8/K2Q4 w - - 0 1", 1);
    EXPECT_EQ(FindGoodWhiteCapturer(backed.Root(), 3, 4, SquareOf("d1")), SquareOf("b3"));
}
