// Black's defence tests: the piece-move tests against the oracle in random
// play, and the rules of the previous-move tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "search/ShortTestSupport.h"
#include "board/movegen/BoardScratch.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/ShortSolverSupport.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

// Some legal move of a black man other than a pawn cuts the line or is not
// followed by a mate within `moves` moves, by the oracle.
bool OracleBlackPieceMoveAvoids(TChessboard& node, int moves)
{
    for (const TMove& m : MovesAcceptedByMaker(node)) {
        const TPieceCode mover = node.m_squares[m.m_from];
        if (mover == BLACK_PAWN || m.m_from == m.m_to)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove made = m;
        const TBlackMoveResult answer = child.MakeBlackMove(made, false);
        if (answer != BLACK_MOVE_MADE || !OracleMatesWithin(child, moves))
            return true;
    }
    return false;
}

} // namespace

TEST(BlackDefenceTests, PieceMoveTestsAgreeWithTheOracleInRandomPlay)
{
    uint32_t seed = 116;
    int nodes = 0, defenceless = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 6, 60, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove() || node.m_blackKingChecker >= 0)
                return;
            const uint16_t plies = node.m_shPliesLeft;
            node.m_shPliesLeft = 4;
            const TChessboard before = node;
            const bool one = CanBlackAvoidMateInOneAfterPass(node) != 0;
            const bool two = CanBlackAvoidMateInTwo(node) != 0;
            EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
            EXPECT_EQ(one, OracleBlackPieceMoveAvoids(node, 1)) << fen;
            EXPECT_EQ(two, OracleBlackPieceMoveAvoids(node, 2)) << fen;
            defenceless += !two;
            ++nodes;
            node.m_shPliesLeft = plies;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 300);
    EXPECT_GT(defenceless, 0);
}

TEST(BlackDefenceTests, PawnMovesAreNoDefenceAndAPassInCheckIs)
{
    // Black: Kh8 kept in by the white king; only pawn moves are left.
    TSearchRoot pawnsOnly("7k/5K1p/8/8/8/8/p7/8 b - - 0 1", 4);
    EXPECT_EQ(CanBlackAvoidMateInOneAfterPass(pawnsOnly.Root()), 0);
    // White to move in check from a black rook: after White's pass the rook
    // takes the king.
    TSearchRoot inCheck("7k/8/8/8/8/8/8/r3K3 w - - 0 1", 5);
    EXPECT_EQ(CanBlackAvoidMateInOneAfterPass(inCheck.Root()), 1);
    // A pawn that gives the check is no piece, blocked or not: the boxed-in
    // king has no piece move left.
    for (const TPieceCode pawn : {BLACK_PAWN, BLOCKED_BLACK_PAWN}) {
        TSearchRoot pawnCheck("7k/5Q2/8/8/8/8/3p4/4K3 w - - 0 1", 5);
        pawnCheck.Root().m_squares[SquareOf("d2")] = pawn;
        EXPECT_EQ(CanBlackAvoidMateInOneAfterPass(pawnCheck.Root()), 0) << int(pawn);
    }
}

TEST(BlackDefenceTests, PreviousMoveRules)
{
    // Black: Kh8 with Kh7 as its only move; White: Kf7, Na1 (no mate soon).
    TSearchRoot position("7k/5K2/8/8/8/8/8/N7 b - - 0 1", 4);
    const TMove cameFromH7 = PackMove(55, 63), elsewhere = PackMove(0, 1);
    const TChessboard before = position.Root();
    // Kh7 escapes, unless it takes back the previous move.
    EXPECT_EQ(CanBlackDefendAgainstQuickMate(position.Root(), elsewhere), 1);
    EXPECT_EQ(CanBlackDefendAgainstQuickMate1(position.Root(), elsewhere), 1);
    EXPECT_EQ(CanBlackDefendAgainstQuickMate(position.Root(), cameFromH7), 0);
    EXPECT_EQ(CanBlackDefendAgainstQuickMate1(position.Root(), cameFromH7), 0);
    EXPECT_EQ(std::memcmp(&before, &position.Root(), sizeof before), 0);
    // With a rook on a1 Kh7 runs into Rh1#: no defence at all.
    TSearchRoot mated("7k/5K2/8/8/8/8/8/R7 b - - 0 1", 4);
    EXPECT_EQ(CanBlackDefendAgainstQuickMate(mated.Root(), elsewhere), 0);
}

TEST(BlackDefenceTests, MateInFourAfterABlackPass)
{
    TSearchRoot threat("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 8);
    EXPECT_TRUE(IsMateInFourAfterBlackPass(threat.Root()));
    TSearchRoot bare("7k/8/6K1/8/8/8/8/8 b - - 0 1", 8);
    EXPECT_FALSE(IsMateInFourAfterBlackPass(bare.Root()));
}

// The replies kept are exactly those the oracle finds no mate after, within
// the three plies left.
TEST(BlackDefenceTests, RepliesRefutedByShortMateAgreeWithTheOracle)
{
    uint32_t seed = 103;
    int nodes = 0, removed = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 3, 60, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove())
                return;
            const uint16_t plies = node.m_shPliesLeft;
            node.m_shPliesLeft = 4;
            std::vector<TMove> expected;
            for (const TMove& m : MovesAcceptedByMaker(node)) {
                TChessboard& k = CopyToChildSlot(node);
                TMove made = m;
                if (k.MakeBlackMove(made, false) == BLACK_MOVE_MADE && !OracleMatesWithin(k, 2))
                    expected.push_back(m);
            }
            TMove replies[MOVE_LIST_SIZE];
            const uint8_t n = GenerateBlackMovesBySquare(node, replies);
            const uint8_t kept = RemoveRepliesRefutedByShortMate(node, replies, n);
            std::vector<TMove> got(replies, replies + kept);
            auto key = [](const TMove& m) { return m.AsWord() & 0x1FFFFF; };
            std::vector<uint32_t> a, b;
            for (const TMove& m : got)
                a.push_back(key(m));
            for (const TMove& m : expected)
                b.push_back(key(m));
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b) << fen;
            removed += n - kept;
            ++nodes;
            node.m_shPliesLeft = plies;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 300);
    EXPECT_GT(removed, 10);
}

TEST(BlackDefenceTests, ReplyForcedByCheck)
{
    // White: Kf6, Rb1; Black: Kh7.  After Rh1+ Kg8 is the one reply that no
    // short mate refutes.
    TSearchRoot position("8/7k/5K2/8/8/8/8/1R6 w - - 0 1", 5);
    EXPECT_TRUE(IsReplyForcedByCheck(position.Root(), SquareOf("h7"), SquareOf("g8")));
    EXPECT_FALSE(IsReplyForcedByCheck(position.Root(), SquareOf("h7"), SquareOf("h8")));
    // A mate by check answers at once whatever the squares.
    TSearchRoot mate("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    EXPECT_TRUE(IsReplyForcedByCheck(mate.Root(), 0, 0));
}
