// Mates by checks with a single reply: fixed cases, and every mate it claims
// confirmed by the oracle on the corpus and in random play.

#include <gtest/gtest.h>

#include "ShortTestSupport.h"
#include "search/heuristics/PositionTest.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/MateOracle.h"
#include "support/RandomPlay.h"

using namespace test_support;

TEST(ChecksWithSingleReply, FixedCases)
{
    const struct {
        const char* fen;
        uint16_t depth;
        bool bMate;
        const char* why;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/8/K3R3 w - - 0 1", 1, true, "Re8 mates at once, at any depth"},
        {"5k2/5ppp/8/8/8/8/8/K3R3 w - - 0 1", 3, false, "Re8+ Kxe8 and nothing follows"},
        {"2r3k1/5ppp/8/8/8/8/4R3/K3R3 w - - 0 1", 1, false, "one ply: no mate in one"},
        {"2r3k1/5ppp/8/8/8/8/4R3/K3R3 w - - 0 1", 3, true, "Re8+ Rxe8 forced, Rxe8 mates"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 7);
        TChessboard& node = root.Root();
        EXPECT_EQ(Unchanged(node, [&] { return FindMateByChecksWithSingleReply(node, c.depth); }), c.bMate) << c.why;
    }
}

TEST(ChecksWithSingleReply, EveryClaimedMateIsReal)
{
    int claimed = 0;
    const auto check = [&](TChessboard& node, const std::string& fen) {
        const uint16_t plies = node.m_shPliesLeft;
        node.m_shPliesLeft = 5;
        if (FindMateByChecksWithSingleReply(node, 5)) {
            ++claimed;
            EXPECT_TRUE(OracleMatesWithin(node, 3)) << fen;
        }
        node.m_shPliesLeft = plies;
    };
    for (const std::string& fen : CorpusFens()) {
        TSearchRoot root(fen, 7);
        check(root.Root(), fen);
    }
    uint32_t seed = 5501;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 4, 60, seed++, [&](TChessboard& node) {
            if (node.IsWhiteToMove())
                check(node, fen);
        }, short_test::NewSearchStack);
    EXPECT_GT(claimed, 10);
}
