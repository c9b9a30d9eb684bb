// The threat filters of the forced-mate candidates: the pass tests against
// the exhaustive oracle, the find-first form against the list, and the
// admission rules on small fixtures.

#include "search/heuristics/forcedmatesteps/ThreatFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "search/ShortTestSupport.h"
#include "board/movegen/BoardScratch.h"
#include "board/texts/MoveText.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

constexpr TThreatLevel kLevels[] = {TThreatLevel::One,   TThreatLevel::OnePlus, TThreatLevel::Two, TThreatLevel::TwoPlus,
                                    TThreatLevel::Three, TThreatLevel::Four,    TThreatLevel::Five};

// The moves a reach of the level covers after the pass: "#1" one, "#1+" and
// "#2" two, "#2+" and "#3" three, "#4" four, "#5" five.
int ReachOf(TThreatLevel level)
{
    constexpr int reach[] = {1, 2, 2, 3, 3, 4, 5};
    return reach[static_cast<int>(level)];
}

using short_test::OracleMatesAfterPass;

std::vector<std::string> Positions(int count, uint32_t seed)
{
    std::vector<std::string> fens;
    const auto corpus = short_test::LoadCorpus();
    for (size_t i = 0; i < corpus.size() && fens.size() < static_cast<size_t>(count / 2); i += 23)
        fens.push_back(corpus[i].m_fen);
    std::mt19937 random(seed);
    while (fens.size() < static_cast<size_t>(count))
        fens.push_back(short_test::RandomCrowdedPosition(random, 2 + fens.size() % 2, fens.size() % 3 == 0, fens.size() % 4 == 0));
    return fens;
}

} // namespace

// After every White move of corpus and random positions the exact levels
// ("#1", "#2", "#3") agree with the oracle's mate after the pass, "#1+"
// lies between "#1" and "#2", and a check is never a threat.
TEST(ThreatFilters, PassTestsAgreeWithTheOracle)
{
    int threats = 0;
    for (const std::string& fen : Positions(10, 4411)) {
        TSearchRoot position(fen, 9);
        TChessboard& root = position.Root();
        if (!root.IsWhiteToMove())
            continue;
        TMove moves[1024];
        const int n = GeneratePseudoLegalMoves(root, moves);
        for (int j = 0; j < n; ++j) {
            TChessboard& child = CopyToChildSlot(root);
            TMove move = moves[j];
            if (!child.MakeWhiteMove(move))
                continue;
            for (TThreatLevel level : {TThreatLevel::One, TThreatLevel::OnePlus, TThreatLevel::Two, TThreatLevel::Three}) {
                const bool threat = IsThreatAfterBlackPass(child, level);
                if (child.m_blackKingChecker != NO_CHECK) {
                    EXPECT_FALSE(threat) << fen << " " << MoveToCoordinates(moves[j]);
                    continue;
                }
                const bool oracle = OracleMatesAfterPass(child, ReachOf(level));
                threats += threat;
                // "#1+" asks only for the mates in two that begin with a check.
                if (level == TThreatLevel::OnePlus) {
                    EXPECT_TRUE(!threat || oracle) << fen << " " << MoveToCoordinates(moves[j]);
                    EXPECT_TRUE(threat || !OracleMatesAfterPass(child, 1)) << fen << " " << MoveToCoordinates(moves[j]);
                } else {
                    EXPECT_EQ(threat, oracle) << fen << " " << MoveToCoordinates(moves[j]) << " level " << int(level);
                }
            }
        }
    }
    EXPECT_GT(threats, 0);
}

// "#1+" beyond the mate in one takes a mate in two by a check only where
// Black cannot take the checker: after the pass Rd8+ Rxd8 Rxd8# is no such
// threat, Rd8+ Bf8 Rxf8# is.
TEST(ThreatFilters, MateInOnePlusNeedsACheckerBlackCannotTake)
{
    const struct {
        const char* fen;
        bool bThreat;
    } cases[] = {
        {"k6r/pp6/8/8/8/8/3R4/3R2K1 b - - 0 1", false},
        {"7k/6pp/8/8/1b6/8/3R4/3R2K1 b - - 0 1", true},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 6);
        TChessboard& node = position.Root();
        ASSERT_TRUE(OracleMatesAfterPass(node, 2)) << c.fen;
        ASSERT_FALSE(OracleMatesAfterPass(node, 1)) << c.fen;
        EXPECT_EQ(IsThreatAfterBlackPass(node, TThreatLevel::OnePlus), c.bThreat) << c.fen;
    }
}

// The find-first form returns the first move the list form appends, for
// every level and member, from an empty list and from one that already
// holds that move; moves already listed are never appended again.
TEST(ThreatFilters, FindFirstIsTheListsFirstMove)
{
    int found = 0;
    for (const std::string& fen : Positions(12, 977)) {
        for (TThreatLevel level : kLevels) {
            for (bool bFirst : {false, true}) {
                TSearchRoot position(fen, 7);
                TChessboard& node = position.Root();
                if (!node.IsWhiteToMove())
                    continue;
                TMove all[256], first[256];
                const uint8_t n = AddThreatMoves(node, level, bFirst, 0, all);
                const uint8_t f = FindThreatMove(node, level, bFirst, 0, first);
                ASSERT_EQ(f, n > 0 ? 1 : 0) << fen;
                if (n == 0)
                    continue;
                ++found;
                EXPECT_EQ(first[0], all[0]) << fen;
                // With the first move listed the search goes on to the second.
                const uint8_t g = FindThreatMove(node, level, bFirst, 1, first);
                EXPECT_EQ(g, n > 1 ? 2 : 1) << fen;
                if (n > 1) {
                    EXPECT_EQ(first[1], all[1]) << fen;
                }
                TMove again[256];
                std::copy(all, all + n, again);
                EXPECT_EQ(AddThreatMoves(node, level, bFirst, n, again), n) << fen;
            }
        }
    }
    EXPECT_GT(found, 20);
}

// The admission rules on fixtures: each case names a move and whether the
// level's second (or first) member admits it.
TEST(ThreatFilters, AdmissionRules)
{
    struct {
        const char* fen;
        int plies;
        const char* move;
        TThreatLevel level;
        bool bFirst;
        bool bAdmitted;
        const char* why;
    } cases[] = {
        // Quiet Rb1-b7 threatens Rb8#; Kg6-f6 lets the king out by h7.
        {"7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 7, "b1b7", TThreatLevel::One, false, true, "a quiet mate-in-one threat"},
        {"7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 7, "b1b8", TThreatLevel::One, false, true, "a check"},
        {"7k/8/6K1/8/8/8/8/1R6 w - - 0 1", 7, "g6f6", TThreatLevel::One, false, false, "no threat"},
        // Nf3xe5 opens the bishop's diagonal onto h8; a pawn taking is no battery.
        {"7k/8/8/4r3/8/2B2N2/8/K7 w - - 0 1", 7, "f3e5", TThreatLevel::One, false, true, "a battery capture"},
        {"7k/8/8/4r3/3P4/2B5/8/K7 w - - 0 1", 7, "d4e5", TThreatLevel::One, false, false, "a pawn capture"},
        // Ne4-d6 leaves Black only h6-h5 and threatens nothing; Black has
        // more material, so no zugzwang rule applies.
        {"7b/6p1/6Pp/8/4N2P/8/p7/k1K5 w - - 0 1", 7, "e4d6", TThreatLevel::One, false, false, "one reply, second member"},
        {"7b/6p1/6Pp/8/4N2P/8/p7/k1K5 w - - 0 1", 7, "e4d6", TThreatLevel::One, true, true, "one reply, first member"},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, c.plies);
        TChessboard& node = position.Root();
        const TMove move = MoveOf(c.move);
        TMove list[256];
        const uint8_t n = AddThreatMoves(node, c.level, c.bFirst, 0, list);
        EXPECT_EQ(std::find(list, list + n, move) != list + n, c.bAdmitted) << c.why << ": " << c.fen << " " << c.move;
    }
}
