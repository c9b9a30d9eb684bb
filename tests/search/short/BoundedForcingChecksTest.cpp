// The mate by forcing checks: every mate it reports is a mate the oracle
// confirms, and the edge cases of its narrow rules.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "search/ShortTestSupport.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/BoundedForcingChecks.h"
#include "support/RandomPlay.h"

using namespace test_support;

namespace {

// Runs the search, checks that the node is unchanged and that a reported
// mate is one the oracle finds within the plies searched.
bool ExpectSoundForcingMate(TChessboard& node, const std::string& where)
{
    const TChessboard before = node;
    const bool bFound = FindMateByForcingChecks(node) != 0;
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << where;
    if (bFound) {
        const int moves = (std::min<int>(node.m_shPliesLeft, 7) + 1) / 2;
        EXPECT_TRUE(OracleMatesWithin(node, moves)) << where;
    }
    return bFound;
}

} // namespace

TEST(BoundedForcingChecks, ReportedMatesAreRealOnTheCorpusAndAroundCrowdedKings)
{
    int found = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves > 3)
            continue;
        TSearchRoot position(e.m_fen, 2 * e.m_nMoves - 1);
        found += ExpectSoundForcingMate(position.Root(), e.m_fen);
    }
    std::mt19937 random(109);
    for (int i = 0; i < 3000; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 2 == 0, i % 3 == 0);
        TSearchRoot position(fen, 3 + 2 * (i % 2));
        found += ExpectSoundForcingMate(position.Root(), fen);
    }
    EXPECT_GT(found, 30);
}

TEST(BoundedForcingChecks, EdgeCases)
{
    // With one ply the search answers 0, even with Rg1-g8 mating at once.
    TSearchRoot onePly("7k/6pp/8/8/8/8/8/K5R1 w - - 0 1", 1);
    EXPECT_EQ(FindMateByForcingChecks(onePly.Root()), 0);
    // With three plies the back-rank mate Ra8# is found as a mate by a check.
    TSearchRoot backRank("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3);
    EXPECT_EQ(FindMateByForcingChecks(backRank.Root()), 1);
    // A check whose checking man a black man can take is never followed, even
    // when the capture loses: Qd8+ or Rd8+, Rxd8 and mate on d8.
    TSearchRoot takeable("2r4k/6pp/8/8/8/8/3R4/3Q2K1 w - - 0 1", 3);
    EXPECT_TRUE(OracleMatesWithin(takeable.Root(), 2));
    EXPECT_EQ(FindMateByForcingChecks(takeable.Root()), 0);
    // Stalemated Black: 0; mated Black: 2.
    TMove escape = {};
    TSearchRoot stalemate("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 2);
    EXPECT_EQ(IsBlackMoveMateInOneTarget(stalemate.Root(), &escape), 0);
    TSearchRoot mated("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", 2);
    EXPECT_EQ(IsBlackMoveMateInOneTarget(mated.Root(), &escape), 2);
}

TEST(BoundedForcingChecks, SquareSwap)
{
    // White Kg1, Bb1; Black Kh8, Rd8.  After Bb1-d3 the black rook attacks d3.
    TSearchRoot position("3r3k/8/8/8/8/8/8/1B4K1 w - - 0 1", 3);
    EXPECT_TRUE(TestMoveWithSquareSwap(position.Root(), 3, 2, PackMove(1, 19)));
    // After Bb1-c2 it does not attack c2, and the board is untouched.
    const TChessboard before = position.Root();
    EXPECT_FALSE(TestMoveWithSquareSwap(position.Root(), 2, 1, PackMove(1, 10)));
    EXPECT_EQ(std::memcmp(&before, &position.Root(), sizeof before), 0);
}
