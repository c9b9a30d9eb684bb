// Black's captures of White's men on hand positions, and the capture test
// against the Black moves the maker accepts over random-play nodes.

#include <gtest/gtest.h>

#include "board/predicates/combined/BlackCaptureTests.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(BlackCaptureTests, LastMovedPiece)
{
    struct TCase {
        const char* fen;
        const char* move;
        bool capturable;
    } cases[] = {
        {"4k3/8/8/3p4/8/8/5N2/4K3 w - - 0 1", "f2e4", true},     // onto a square the pawn takes on
        {"4k3/8/8/3p4/8/8/8/4K3 w - - 0 1", "e1e2", false},       // a king move
        {"4k3/8/8/3p4/4n3/8/5N2/4K3 w - - 0 1", "f2e4", false},   // it took a knight
        {"4k3/8/8/3p4/8/8/5N2/RR1NK1N1 w - - 0 1", "f2e4", false}, // plenty of force
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        TChessboard* child = PlayMove(root.Root(), c.move);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(Unchanged(*child, [&] { return CanBlackCaptureLastMovedPiece(*child); }), c.capturable);
    }
}

TEST(BlackCaptureTests, AfterAMoveAndPromotions)
{
    // b8=Q is not counted as a target; the knight on c6 is.
    TRootPosition promote("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(Unchanged(promote.Root(), [&] { return CanBlackCaptureAfterWhiteMove(promote.Root(), SquareOf("b7"), SquareOf("b8")); }));
    TRootPosition knight("r3k3/1P6/8/8/8/8/8/4K1N1 w - - 0 1");
    EXPECT_TRUE(CanBlackCaptureAfterWhiteMove(knight.Root(), SquareOf("g1"), SquareOf("d7"))); // next to the king, uncovered
    EXPECT_FALSE(CanBlackCaptureAfterWhiteMove(knight.Root(), SquareOf("g1"), SquareOf("h3")));

    struct TCase {
        const char* fen;
        bool always;
    } cases[] = {
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", true},    // mated: nothing to answer
        {"8/8/8/8/8/8/8/k1K5 b - - 0 1", false},     // stalemated, not mated
        {"8/4P3/8/8/8/8/8/k5K1 b - - 0 1", true},    // the king is far from e8
        {"8/4P3/8/8/8/8/r7/k5K1 b - - 0 1", false},  // ...Ra8 guards e8
        {"7k/P7/8/8/8/8/8/K7 b - - 0 1", true},      // every king step leaves a8 free
        {"1k6/P7/8/8/8/8/8/K7 b - - 0 1", false},    // ...Kxa7
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        EXPECT_EQ(Unchanged(root.Root(), [&] { return CanWhiteAlwaysPromote(root.Root()); }), c.always);
    }
}

// With Black to move and not in check, Black can take a white man exactly
// when one of its legal moves lands on it (or takes it en passant).
TEST(BlackCaptureTests, CaptureAgreesWithTheMoveMaker)
{
    int targets = 0, taken = 0;
    auto check = [&](TChessboard& node) {
        if (node.IsWhiteToMove() || node.m_blackKingChecker != NO_CHECK)
            return;
        const std::vector<TMove> legal = MovesAcceptedByMaker(node);
        for (int s = 0; s < 64; ++s) {
            if (!IsWhitePiece(node.m_squares[s]) || node.m_squares[s] == WHITE_KING)
                continue;
            bool expected = false;
            for (const TMove& m : legal) {
                const bool bEnPassant = node.m_squares[m.m_from] == BLACK_PAWN && m.m_to + 8 == s && ((m.m_from ^ m.m_to) & 7) &&
                                        node.m_squares[m.m_to] == EMPTY;
                expected = expected || m.m_to == s || bEnPassant;
            }
            ++targets;
            taken += expected;
            ASSERT_EQ(Unchanged(node, [&] { return CanBlackCaptureOn(node, s); }), expected) << s;
        }
    };
    uint32_t seed = 433;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 6, 60, seed++, check);
    for (const std::string& fen : CorpusFens())
        PlayRandomGames(fen, 1, 12, seed++, check);
    EXPECT_GT(targets, 5000);
    EXPECT_GT(taken, 500);
}

TEST(BlackCaptureTests, SavingAnAttackedMan)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool saved;
    } cases[] = {
        {"7n/8/4P3/k6P/8/8/8/B3K3 b - - 0 1", "h8", false},  // both flights guarded by pawns
        {"7n/5R2/8/k6P/8/8/8/B3K3 b - - 0 1", "h8", true},   // ...Nxf7 takes a rook
        {"7n/8/4P3/k2p3P/8/8/8/B3K3 b - - 0 1", "h8", true}, // ...d4 shuts the diagonal
        {"4k3/8/8/3n4/4P3/8/8/4K3 b - - 0 1", "d5", true},   // the knight steps away
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        const int s = SquareOf(c.square);
        EXPECT_EQ(Unchanged(root.Root(), [&] { return CanBlackSavePieceOn(root.Root(), s & 7, s >> 3); }), c.saved);
    }
}

TEST(BlackCaptureTests, SoleGuardOfAPromotion)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool sole;
    } cases[] = {
        {"1R6/8/7k/8/8/8/1p5K/8 b - - 0 1", "b8", true},
        {"1R6/8/7k/8/8/8/1p1N3K/8 b - - 0 1", "b8", false},  // the knight covers b1 too
        {"1R6/8/8/8/8/8/1pk4K/8 b - - 0 1", "b8", false},    // the king reaches b1
        {"1R6/8/7k/8/8/8/1p5K/2N4R b - - 0 1", "b8", true},  // ...bxc1 is held by the rook
        {"1R6/8/7k/8/8/8/1p5K/2N5 b - - 0 1", "b8", false},  // ...bxc1 is free
        {"1R6/8/7k/8/8/8/1p5K/8 b - - 0 1", "h2", false},    // the king does not guard b1
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        EXPECT_EQ(Unchanged(root.Root(), [&] { return IsSoleGuardOfBlackPromotion(root.Root(), SquareOf(c.square)); }), c.sole);
    }
    TRootPosition root("1R6/8/7k/8/8/8/1p5K/8 b - - 0 1");
    EXPECT_FALSE(IsSoleGuardOfBlackPromotion(root.Root(), NO_SQUARE));
}
