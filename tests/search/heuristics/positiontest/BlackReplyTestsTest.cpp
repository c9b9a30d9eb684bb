// The one-move-ahead tests of Black's replies: fixed cases, a legal reply
// barred by a heuristic, and "every reply mated" against the oracle.

#include <gtest/gtest.h>

#include <string>

#include "search/ShortTestSupport.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(BlackReplyTests, FixedCases)
{
    const struct {
        const char* fen;
        uint8_t classification;
        bool bAllMated;
        bool bEscape;
        const char* why;
    } cases[] = {
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, false, false, "stalemate: no reply at all"},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 1, true, false, "checkmate"},
        {"7k/7P/6K1/p7/8/8/8/5R2 b - - 0 1", 1, true, false, "a single pawn step, then Rf8 mates"},
        {"7k/7P/6K1/pp6/8/8/8/5R2 b - - 0 1", 2, true, false, "two pawn steps, the king on the edge without flights"},
        {"k7/8/8/8/8/8/8/K7 b - - 0 1", 0, false, true, "three king moves, each ending White's chances"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 6);
        TChessboard& node = root.Root();
        EXPECT_EQ(Unchanged(node, [&] { return ClassifyFewBlackReplies(node); }), c.classification) << c.why;
        EXPECT_EQ(Unchanged(node, [&] { return AreAllBlackRepliesMated(node); }), c.bAllMated) << c.why;
        EXPECT_EQ(Unchanged(node, [&] { return HasBlackEscapingReply(node); }), c.bEscape) << c.why;
    }
}

// Black's only legal reply, hxg6, barred by the pawn-blocking heuristic,
// is an escape and no mate, whether White then mates (Qg7) or cannot mate
// at all: skipping the barred reply would leave Black in check with no
// reply made, and call a position mated that is none.
TEST(BlackReplyTests, AReplyBarredByAHeuristicEscapes)
{
    const struct {
        const char* fen;
        bool bMated;
    } cases[] = {
        {"7k/Q6p/5KN1/8/8/8/B7/8 b - - 0 1", true},
        {"7k/7p/5KN1/8/8/8/B7/8 b - - 0 1", false},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 6);
        TChessboard& node = root.Root();
        ASSERT_NE(node.m_blackKingChecker, NO_CHECK) << c.fen;
        ASSERT_EQ(ClassifyFewBlackReplies(node), 1) << c.fen;
        EXPECT_EQ(OracleAllRepliesMated(node, 3), c.bMated) << c.fen;
        EXPECT_EQ(AreAllBlackRepliesMated(node), c.bMated) << c.fen;
        EXPECT_EQ(HasBlackEscapingReply(node), !c.bMated) << c.fen;
        node.m_specialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
        SolveStateOf(node).m_nBlockPawnsPly = node.m_shPliesLeft;
        EXPECT_FALSE(AreAllBlackRepliesMated(node)) << c.fen;
        EXPECT_TRUE(HasBlackEscapingReply(node)) << c.fen;
    }
}

TEST(BlackReplyTests, EveryReplyMatedAgreesWithTheOracle)
{
    uint32_t seed = 4402;
    int nodes = 0, mated = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 3, 60, seed++, [&](TChessboard& node) {
            // Constrained or checked Black only, where mates are common;
            // stalemates are in the fixed cases.
            if (node.IsWhiteToMove() || (node.m_blackKingChecker == NO_CHECK && ClassifyFewBlackReplies(node) == 0))
                return;
            const uint16_t plies = node.m_shPliesLeft;
            node.m_shPliesLeft = 6;
            ++nodes;
            const bool bAll = Unchanged(node, [&] { return AreAllBlackRepliesMated(node); });
            mated += bAll ? 1 : 0;
            EXPECT_EQ(bAll, OracleAllRepliesMated(node, 3)) << fen;
            node.m_shPliesLeft = plies;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 50);
    EXPECT_GT(mated, 0);
}

// After the key of a mate in three every reply is met by a mate in two,
// mostly not in one: no reply escapes (the oracle agrees).
TEST(BlackReplyTests, NoReplyEscapesTheKeyOfAMateInThree)
{
    int nKeys = 0;
    for (const auto& e : LoadCorpus()) {
        if (e.m_nMoves != 3 || nKeys >= 6)
            continue;
        TSearchRoot root(e.m_fen + " 0 1", 5);
        for (const std::string& key : e.m_keys) {
            TChessboard* child = PlayMove(root.Root(), key);
            ASSERT_NE(child, nullptr) << e.m_fen << " " << key;
            ASSERT_TRUE(OracleAllRepliesMated(*child, 3)) << e.m_fen << " " << key;
            EXPECT_FALSE(Unchanged(*child, [&] { return HasBlackEscapingReply(*child); })) << e.m_fen << " " << key;
            ++nKeys;
        }
    }
    EXPECT_GT(nKeys, 0);
}
