// The single black pawn tests: hand cases around pins, en passant and the
// king's box, and the pin-aware tests against the moves the Black move maker
// accepts over random-play nodes.

#include <gtest/gtest.h>

#include "board/predicates/scans/BlackPawnMoves.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(BlackPawnMoves, PinsAndCaptureTargets)
{
    struct TCase {
        const char* fen;
        const char* pawn;
        bool legal, captures, anyMove, anyCapture;
    } cases[] = {
        // Pinned along its file by a rook: the push stays on the line.
        {"4k3/4p3/8/8/8/8/8/4RK2 b", "e7", true, false, true, false},
        // Pinned along a diagonal: no push, and nothing to take.
        {"k7/1p6/8/8/8/8/6B1/4K3 b", "b7", false, false, true, false},
        // ... but the pinning bishop itself can be taken along the line.
        {"k7/1p6/2B5/8/8/8/8/4K3 b", "b7", true, true, true, true},
        // A pawn that gives check: the king is no capture target of the
        // single-pawn test, but the node-wide test counts it.
        {"4k3/8/8/8/8/3p4/4K3/8 w", "d3", true, false, true, true},
        // Blocked in front and nothing diagonally in front.
        {"4k3/8/8/8/8/3p4/3N4/4K3 b", "d3", false, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        const int s = SquareOf(c.pawn);
        EXPECT_EQ(Unchanged(b, [&] { return CanBlackPawnMoveLegally(b, s); }), c.legal);
        EXPECT_EQ(Unchanged(b, [&] { return CanBlackPawnCaptureFrom(b, s); }), c.captures);
        EXPECT_EQ(Unchanged(b, [&] { return HasBlackPawnMove(b); }), c.anyMove);
        EXPECT_EQ(Unchanged(b, [&] { return HasBlackPawnCapture(b); }), c.anyCapture);
    }
}

TEST(BlackPawnMoves, EnPassantThatOpensTheRankIsNoMove)
{
    // d4 cannot push (a white knight stands on d3); its only move is the
    // en-passant capture of e4, which clears the fourth rank between the
    // rook on h4 and the king on a4.
    for (bool bRook : {true, false}) {
        TRootPosition root(bRook ? "8/8/8/8/k2pP2R/3N4/8/4K3 b - e3 0 1" : "8/8/8/8/k2pP3/3N4/8/4K2R b - e3 0 1");
        TChessboard* child = &root.Root();
        EXPECT_EQ(CanBlackPawnMoveLegally(*child, SquareOf("d4")), !bRook);
        EXPECT_FALSE(CanBlackPawnCaptureFrom(*child, SquareOf("d4")));
    }
}

TEST(BlackPawnMoves, StepsToAttackAndCounts)
{
    TChessboard b = BoardFromFen("7k/3p4/8/8/8/8/1P6/K7 b");
    // d7-d5 attacks e4 only by the double step; d7-d6 attacks e5.
    EXPECT_TRUE(CanBlackPawnStepToAttack(b, SquareOf("e4")));
    EXPECT_TRUE(CanBlackPawnStepToAttack(b, SquareOf("c5")));
    EXPECT_FALSE(CanBlackPawnStepToAttack(b, SquareOf("e3")));
    EXPECT_FALSE(CanBlackPawnStepToAttack(b, SquareOf("e6")));
    TChessboard blocked = BoardFromFen("7k/3p4/3N4/8/8/8/8/K7 b");
    EXPECT_FALSE(CanBlackPawnStepToAttack(blocked, SquareOf("e4")));

    // The white box around a king on the fourth rank reaches down to the
    // second rank: a pawn there gets to the fourth in one double step.
    TChessboard k4 = BoardFromFen("8/8/8/8/4k3/8/3P4/K7 w");
    EXPECT_EQ(CountWhitePawnsNearBlackKing(k4, 0), 1);
    TChessboard k5 = BoardFromFen("8/8/8/4k3/8/8/3P4/K7 w");
    EXPECT_EQ(CountWhitePawnsNearBlackKing(k5, 0), 0);
    TChessboard pawns = BoardFromFen("7k/6pp/8/8/2p5/1p6/p7/K7 w");
    EXPECT_EQ(CountBlackPawnsNearPromotion(pawns, false), 1);
    EXPECT_EQ(CountBlackPawnsNearPromotion(pawns, true), 2);
    EXPECT_EQ(CountBlackPawnsNearBlackKing(pawns, 0), 2);
}

namespace {

bool IsPawnPush(const TMove& m) { return m.m_from - m.m_to == 8 || m.m_from - m.m_to == 16; }

} // namespace

// With Black to move and not in check the pin rule is the whole of legality,
// so each pin-aware test has a slow twin in the maker's accepted moves.
TEST(BlackPawnMoves, AgreeWithTheMoveMaker)
{
    int nodes = 0, movable = 0;
    auto check = [&](TChessboard& node) {
        if (node.IsWhiteToMove() || node.m_blackKingChecker != NO_CHECK)
            return;
        ++nodes;
        const std::vector<TMove> legal = MovesAcceptedByMaker(node);
        bool anyPseudo = false, anyCapture = false;
        for (int s = 8; s < 64; ++s) {
            if (node.m_squares[s] != BLACK_PAWN)
                continue;
            bool moves = false, captures = false;
            for (const TMove& m : legal)
                if (m.m_from == s) {
                    moves = true;
                    captures = captures || node.m_squares[m.m_to] != EMPTY;
                }
            TMove pseudo[16];
            const int n = node.GenerateBlackMovesFromSquare(s, pseudo);
            // Pushes, and captures other than en passant; pins ignored.
            for (int i = 0; i < n; ++i)
                anyPseudo = anyPseudo || IsPawnPush(pseudo[i]) || node.m_squares[pseudo[i].m_to] != EMPTY;
            movable += moves;
            anyCapture = anyCapture || captures;
            ASSERT_EQ(Unchanged(node, [&] { return CanBlackPawnMoveLegally(node, s); }), moves) << s;
            ASSERT_EQ(Unchanged(node, [&] { return CanBlackPawnCaptureFrom(node, s); }), captures) << s;
        }
        ASSERT_EQ(Unchanged(node, [&] { return HasBlackPawnCapture(node); }), anyCapture);
        ASSERT_EQ(Unchanged(node, [&] { return HasBlackPawnMove(node); }), anyPseudo);
        for (int t = 0; t < 64; ++t) {
            bool expected = false;
            for (const TMove& m : legal)
                if (node.m_squares[m.m_from] == BLACK_PAWN && IsPawnPush(m) && m.m_to >= 8 &&
                    ((t == m.m_to - 9 && (m.m_to & 7) > 0) || (t == m.m_to - 7 && (m.m_to & 7) < 7)))
                    expected = true;
            ASSERT_EQ(CanBlackPawnStepToAttack(node, t), expected) << t;
        }
    };
    uint32_t seed = 33;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 6, 60, seed++, check);
    for (const std::string& fen : CorpusFens())
        PlayRandomGames(fen, 1, 12, seed++, check);
    EXPECT_GT(nodes, 2000);
    EXPECT_GT(movable, 2000);
}
