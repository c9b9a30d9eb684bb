// Black mobility probes: the legal-move counter against the maker's moves in
// random play, and the edge cases of the safe-move tests.

#include <gtest/gtest.h>

#include "search/ShortTestSupport.h"
#include "board/node/SpecialHeuristics.h"
#include "board/node/SquareList.h"
#include "search/heuristics/movetrial/ReplyProbes.h"
#include "search/heuristics/selection/MobilityProbes.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

// Black's men with a move the maker accepts, pawns by their captures.
int OracleMovableMen(TChessboard& node)
{
    bool bMoves[64] = {};
    for (const TMove& m : MovesAcceptedByMaker(node)) {
        if (m.m_from == m.m_to)
            continue;
        const bool bPawnPush = node.m_squares[m.m_from] == BLACK_PAWN && (m.m_from & 7) == (m.m_to & 7);
        if (!bPawnPush)
            bMoves[m.m_from] = true;
    }
    int n = 0;
    for (bool b : bMoves)
        n += b;
    return n;
}

} // namespace

TEST(MobilityProbes, LegalCountAgreesWithTheMakerInRandomPlay)
{
    uint32_t seed = 88;
    int nodes = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 6, 50, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove() || node.m_lastMove.m_from == node.m_lastMove.m_to)
                return;
            TSquareList set;
            const uint8_t n = Unchanged(node, [&] { return CountBlackPiecesWithLegalMove(node, &set); });
            EXPECT_EQ(n, OracleMovableMen(node)) << fen;
            EXPECT_EQ(set.m_nCount, std::min<int>(n, TSquareList::CAPACITY));
            EXPECT_EQ(CountMovableBlackPieces(node), n);
            ++nodes;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 1000);
}

TEST(MobilityProbes, SafeMovesAndTheKingsRoom)
{
    {
        // Rxd4 leaves White only its king: the move counts as safe.
        TSearchRoot position("3r3k/8/8/8/3Q4/8/8/K7 b - - 0 1", 10);
        EXPECT_TRUE(Unchanged(position.Root(), [&] { return HasBlackPieceSafeMove(position.Root(), Sq("d8"), false); }));
    }
    {
        // d6-d5 into the pawn on e4 and the rook on d1, only the king to
        // defend: no safe push; with the knight on b6 it is one.
        TSearchRoot bare("8/8/3p4/4k3/4P3/8/8/K2R4 b - - 0 1", 10);
        EXPECT_FALSE(HasBlackPieceSafeMoveIgnoringCaptures(bare.Root(), Sq("d6"), false));
        TSearchRoot defended("8/8/1n1p4/4k3/4P3/8/8/K2R4 b - - 0 1", 10);
        EXPECT_TRUE(HasBlackPieceSafeMoveIgnoringCaptures(defended.Root(), Sq("d6"), false));
    }
    {
        // White without a legal move: the start value (officers + 1), and
        // the king keeps its room.
        TSearchRoot stuck("8/8/8/8/8/1q6/2k5/K7 w - - 0 1", 9);
        EXPECT_EQ(Unchanged(stuck.Root(), [&] { return MinSafeBlackPiecesAfterQuietWhiteMove(stuck.Root()); }), 2);
        EXPECT_TRUE(DoesBlackKingKeepRoom(stuck.Root()));
        // Rb6 leaves Black only Ka7, met by Ra6 mate: no safe move after a
        // quiet move.
        TSearchRoot position("k7/2K5/8/8/8/8/8/1R6 w - - 0 1", 9);
        EXPECT_EQ(MinSafeBlackPiecesAfterQuietWhiteMove(position.Root()), 0);
    }
    {
        // A set given with an entry is extended, never doubled.
        TSearchRoot position("7k/8/8/8/8/8/r7/K7 w - - 0 1", 9);
        TSquareList set;
        set.m_squares[0] = static_cast<uint8_t>(Sq("a2"));
        set.m_nCount = 1;
        const uint8_t n = CountBlackPiecesWithLegalMove(position.Root(), &set);
        EXPECT_EQ(n, 2);
        EXPECT_EQ(set.m_nCount, 2);
    }
}

TEST(MobilityProbes, BlackHoldsAfterAWhiteMove)
{
    // Rxd4 leaves White's king alone: Black holds.
    TSearchRoot refutes("3r3k/8/8/8/3Q4/8/8/K7 b - - 0 1", 20);
    EXPECT_TRUE(Unchanged(refutes.Root(), [&] { return CanBlackHoldAfterWhiteMove(refutes.Root()); }));
    // With the forced-mate switch on, the answer is the same and the mask and
    // the parameter word come back as they were.
    TSearchRoot position("7k/8/8/8/3Q4/8/8/K7 b - - 0 1", 20);
    TChessboard& node = position.Root();
    const bool bPlain = CanBlackHoldAfterWhiteMove(node);
    node.m_specialHeuristics |= SH_FINDFORCEDMATE;
    node.m_heurParams = ComputeHeurParams(node);
    EXPECT_EQ(Unchanged(node, [&] { return CanBlackHoldAfterWhiteMove(node); }), bPlain);
    // No king step lets White mate at once.
    EXPECT_TRUE(bPlain);
    // Kg8, the only step, is mated at once (Qa8 or Qg7): Black does not hold.
    TSearchRoot mated("7k/Q7/6K1/8/8/8/8/8 b - - 0 1", 20);
    EXPECT_FALSE(CanBlackHoldAfterWhiteMove(mated.Root()));
}
