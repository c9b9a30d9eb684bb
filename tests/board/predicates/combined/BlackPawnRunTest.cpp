// Whether a black pawn runs to the first rank, and White's moves that stop
// it, on small fixtures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "board/texts/MoveText.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/combined/BlackPawnRun.h"
#include "board/predicates/combined/PromotionStops.h"
#include "board/movegen/BoardScratch.h"
#include "support/TestMoves.h"

using test_support::SquareOf;

TEST(BlackPawnRun, Verdicts)
{
    const struct {
        const char* fen;
        const char* pawn;
        int verdict;
    } cases[] = {
        // Beside the white king and undefended: taken.
        {"7k/8/8/8/8/8/3pK3/8 w - - 0 1", "d2", 0},
        // A knight takes it while White has a second officer.
        {"7k/8/8/8/8/8/3p4/1N4RK w - - 0 1", "d2", 0},
        // The knight alone, and a black pawn takes back: not enough.
        {"7k/8/8/8/8/2p5/3p4/1N5K w - - 0 1", "d2", -1},
        // Black to move takes a loose rook and promotes.
        {"7k/8/8/8/8/8/3p4/2R4K b - - 0 1", "d2", 1},
        // A white pawn on the path stops it even under a thin defence.
        {"7k/8/8/3p4/8/2P5/8/N6K w - - 0 1", "d5", 0},
        // Nothing of White's anywhere near: a free run.
        {"7k/8/8/3p4/8/8/8/7K w - - 0 1", "d5", 1},
        // The knight that takes d2 is the only guard of g1: not enough ...
        {"K7/8/7k/8/8/5N2/3p2p1/8 w - - 0 1", "d2", -1},
        // ... unless the capture checks.
        {"K7/8/8/8/2k5/5N2/3p2p1/8 w - - 0 1", "d2", 0},
        // Two rooks are no thin defence: any white man that can move onto the
        // path stops the pawn, a pawn only by its step, not by its capture
        // onto an empty square.
        {"6R1/7R/8/k7/2p5/8/3P4/7K b - - 0 1", "c4", 1},
        {"6R1/8/8/k7/2p5/8/3P4/R6K b - - 0 1", "c4", 0},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, std::string(c.fen).find(" w ") != std::string::npos ? 5 : 6);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        const int s = SquareOf(c.pawn);
        EXPECT_EQ(EvaluateBlackPawnRun(b, s & 7, s >> 3), c.verdict) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.fen;
    }
    // The recapturing pawn marked as blocked still takes back.
    {
        TRootPosition p("7k/8/8/8/8/2p5/3p4/1N5K w - - 0 1", 5);
        TChessboard& b = p.Root();
        b.m_squares[SquareOf("c3")] = BLOCKED_BLACK_PAWN;
        EXPECT_EQ(EvaluateBlackPawnRun(b, 3, 1), -1);
    }
    // A rook pinned along the file still moves; a pinned knight does not.
    TRootPosition rook("4k3/4r3/8/8/8/8/8/4R2K w - - 0 1", 5);
    EXPECT_EQ(CountMobileBlackMaterial(rook.Root()), 5);
    TRootPosition knight("4k3/4n3/8/8/8/8/8/4R2K w - - 0 1", 5);
    EXPECT_EQ(CountMobileBlackMaterial(knight.Root()), 0);
}


namespace {

int Mark(const TMove* moves, int n, const char* text)
{
    for (int i = 0; i < n; ++i)
        if (MoveToCoordinates(moves[i]) == text)
            return moves[i].m_score;
    return -1;
}

} // namespace

// White's stops of the pawn on d2: a safe king step that holds d1, never
// one onto a square the pawn attacks; a check that stops nothing comes last
// with mark 2; without a stop or a check the list is empty.
TEST(BlackPawnRun, WhiteMovesStoppingThePromotion)
{
    TMove moves[MOVE_LIST_SIZE];
    {
        TRootPosition p("7k/8/8/8/8/8/3p4/5K2 w - - 0 1", 5);
        const TChessboard before = p.Root();
        const int n = ListWhiteMovesStoppingPromotion(p.Root(), 3, 1, 3, 0, moves);
        ASSERT_EQ(n, 1);
        EXPECT_EQ(MoveToCoordinates(moves[0]), "f1e2");
        EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0);
    }
    {
        TRootPosition p("7k/R7/8/8/8/8/3p4/5K2 w - - 0 1", 5);
        const int n = ListWhiteMovesStoppingPromotion(p.Root(), 3, 1, 3, 0, moves);
        ASSERT_GT(n, 2);
        EXPECT_EQ(Mark(moves, n, "a7a1"), 0);
        EXPECT_EQ(Mark(moves, n, "a7a8"), 2);
        EXPECT_EQ(MoveToCoordinates(moves[n - 1]), "a7a8");
        EXPECT_EQ(Mark(moves, n, "f1e1"), -1) << "the pawn attacks e1";
    }
    {
        TRootPosition p("7k/8/8/8/8/8/3p4/K7 w - - 0 1", 5);
        EXPECT_EQ(ListWhiteMovesStoppingPromotion(p.Root(), 3, 1, 3, 0, moves), 0);
    }
    {
        // Re1 holds d1, but under a thin defence the pawn itself takes the
        // rook on e1: the stop is refutable.
        TRootPosition p("k7/8/8/4R2K/3n4/8/3p4/8 w - - 0 1", 5);
        const int n = ListWhiteMovesStoppingPromotion(p.Root(), 3, 1, 3, 0, moves);
        EXPECT_EQ(Mark(moves, n, "e5e1"), 1);
    }
}

// The verdict over every way the pawn promotes: a clean stop, no stop, and a
// push and a capture that a common move meets.
TEST(BlackPawnRun, PromotionDefenceVerdict)
{
    TRootPosition clean("7k/8/8/8/8/8/3p4/5K2 w - - 0 1", 5);
    EXPECT_EQ(AnalyzeBlackPawnPromotionDefence(clean.Root(), 3, 1), 1);
    TRootPosition none("7k/8/8/8/8/8/3p4/K7 w - - 0 1", 5);
    EXPECT_EQ(AnalyzeBlackPawnPromotionDefence(none.Root(), 3, 1), 0);
    TRootPosition both("7k/8/8/8/8/8/3p4/2R2K2 w - - 0 1", 5);
    const TChessboard before = both.Root();
    EXPECT_EQ(AnalyzeBlackPawnPromotionDefence(both.Root(), 3, 1), 1);
    EXPECT_EQ(std::memcmp(&before, &both.Root(), sizeof before), 0);
    // Against a thin defence the push and the capture on c1 share only Rf1,
    // a clean stop of the push: the common move keeps the first list's mark.
    TRootPosition thin("5R2/K6p/6rk/8/8/b6r/3p4/2N5 w - - 0 1", 15);
    EXPECT_EQ(AnalyzeBlackPawnPromotionDefence(thin.Root(), 3, 1), 1);
    // Re1 would be the same stop, but the pawn takes it.
    TRootPosition taken("4R3/K6p/6rk/8/8/b6r/3p4/2N5 w - - 0 1", 15);
    EXPECT_EQ(AnalyzeBlackPawnPromotionDefence(taken.Root(), 3, 1), -1);
    // With 13 plies the pin analysis answers at once.
    TRootPosition shallow("7k/8/8/8/8/8/3p4/2R2K2 w - - 0 1", 13);
    EXPECT_FALSE(TryWhiteMoveInPromotionAnalysis(shallow.Root(), PackMove(2, 3), 11, 3));
}

TEST(BlackPawnRun, MovesPinningTheManToItsKing)
{
    struct TCase {
        const char* fen;
        const char* move;
        const char* man;
        const char* target;
        bool pins;
    } cases[] = {
        {"8/7K/8/8/8/B3k3/3p4/8 w - - 0 1", "a3c1", "d2", "d1", true},          // the bishop lines up behind d2
        {"8/7K/8/8/8/B3k3/3p4/8 w - - 0 1", "a3c1", "d2", "c1", false},         // ...dxc1 stays on the line
        {"3k4/8/8/3p4/4P3/3N4/8/3R2K1 w - - 0 1", "d3b4", "d5", "e4", true},    // the knight uncovers the rook
        {"3k4/8/8/3p4/4P3/3N4/8/3R2K1 w - - 0 1", "g1g2", "d5", "e4", false},   // nothing uncovered
        {"3k4/8/8/3p4/4P3/3N4/8/3R2K1 w - - 0 1", "d3b4", "d5", "d4", false},   // the push stays on the file
        {"k7/8/8/p7/1P6/8/8/2R3K1 w - - 0 1", "c1a1", "a5", "b4", true},        // along the edge the king stands on
        // A promotion that gives White its only line piece of the kind.
        {"7K/5P2/8/8/5n2/8/5k2/8 w - - 0 1", "f7f8q", "f4", "d3", true},
        {"7K/5P2/8/8/5n2/8/5k2/8 w - - 0 1", "f7f8r", "f4", "d3", true},
        {"7K/5P2/8/8/5n2/8/5k2/8 w - - 0 1", "f7f8b", "f4", "d3", false},
        {"7K/5P2/8/8/5n2/8/5k2/8 w - - 0 1", "f7f8", "f4", "d3", true}, // no kind: a queen
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        TRootPosition root(c.fen);
        const TChessboard before = root.Root();
        EXPECT_EQ(DoesMoveXRayPinToBlackKing(root.Root(), test_support::MoveOf(c.move), SquareOf(c.man), SquareOf(c.target)), c.pins);
        EXPECT_EQ(std::memcmp(&before, &root.Root(), sizeof before), 0);
    }
}

// A man moved for a test: the counts and the king's bytes are those of the
// position counted afresh, and the node comes back byte for byte.
TEST(TemporarilyMovedPiece, CountsFollowTheManAndTheNodeComesBack)
{
    const struct {
        const char* move;
        TPieceCode placed;
    } cases[] = {
        {"e1d2", WHITE_KING},   // the king takes a knight
        {"g7h8q", WHITE_QUEEN}, // a pawn takes a rook and promotes
        {"g7g8", WHITE_QUEEN},  // no kind: a queen
        {"g7g8n", WHITE_KNIGHT},
        {"d2e4", BLACK_KNIGHT},
        {"a8b7", BLACK_KING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        TRootPosition root("k6r/6P1/8/8/8/8/3n4/4K3 w - - 0 1");
        TChessboard& b = root.Root();
        const TChessboard before = b;
        const TMove move = test_support::MoveOf(c.move);
        TChessboard counted = before;
        counted.m_squares[move.m_from] = EMPTY;
        counted.m_squares[move.m_to] = c.placed;
        ASSERT_TRUE(counted.RecountPieces(false));
        {
            const board_scratch::TTemporarilyMovedPiece moved(b, move.m_from, move.m_to, move.PromotionKind());
            EXPECT_TRUE(std::equal(b.m_squares, b.m_squares + 64, counted.m_squares));
            EXPECT_EQ(std::memcmp(&b.m_nWhiteQueens, &counted.m_nWhiteQueens, &b.m_nBlackPawns + 1 - &b.m_nWhiteQueens), 0);
            EXPECT_EQ(b.WhiteKingSquare(), counted.WhiteKingSquare());
            EXPECT_EQ(b.BlackKingSquare(), counted.BlackKingSquare());
        }
        EXPECT_EQ(std::memcmp(&before, &b, sizeof before), 0);
    }
}
