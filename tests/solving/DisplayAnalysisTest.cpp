// The outcome of every move of a table position, from the tables alone,
// against the exhaustive oracle on a king-and-queen ending.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "SolvingFixtures.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/TableGenerator.h"
#include "solving/DisplayAnalysis.h"
#include "support/MateOracle.h"

using namespace solving_test;
using namespace test_support;

namespace {

class DisplayAnalysis : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_tables.Ready()) << m_tables.Error(); }
    TQueenTableFolder m_tables;
};

// Moves the oracle mates within three moves must carry that number; the
// others a larger one or "no mate".
void ExpectOracleLengths(TChessboard& node, const TDisplayMap& map, bool bWhite)
{
    size_t judged = 0;
    for (const auto& [key, moves] : map)
        for (const TDisplayMove& m : moves) {
            ASSERT_NE(key, DISPLAY_NOT_AVAILABLE) << m.m_sText;
            TChessboard* after = Play(node, m.m_move, bWhite);
            ASSERT_NE(after, nullptr);
            int oracle = 0;
            for (int n = 1; n <= 3 && oracle == 0; ++n)
                if (bWhite ? OracleAllRepliesMated(*after, n) : OracleMatesWithin(*after, n))
                    oracle = n;
            // Longer mates and "no mate" (a stalemate, the queen lost) lie
            // beyond what the oracle is asked here.
            if (oracle != 0)
                EXPECT_EQ(key, oracle) << m.m_sText;
            else
                EXPECT_GT(key, 3) << m.m_sText;
            ++judged;
        }
    EXPECT_GT(judged, 0u);
}

} // namespace

TEST_F(DisplayAnalysis, EveryMoveOfATableEndingHasTheOraclesLength)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #4\n{\n  FEN: 7k/8/5K2/8/8/8/8/1Q6\n}\n");
    TChessboard& start = PreparedStart(collection, 1);
    TDisplayMap white;
    EXPECT_TRUE(AnalyzePositionForDisplay(start, white));
    ExpectOracleLengths(start, white, true);

    // Black to move after Qb1-b2: every king move with White's mate length.
    TChessboard* after = Play(start, PackMove(1, 9), true);
    ASSERT_NE(after, nullptr);
    TDisplayMap black;
    EXPECT_TRUE(AnalyzePositionForDisplay(*after, black));
    ExpectOracleLengths(*after, black, false);

    // Too few plies: nothing.
    TChessboard* last = Play(*after, PackMove(63, 55), false); // Kh8-h7
    ASSERT_NE(last, nullptr);
    last->m_shPliesLeft = 1;
    TDisplayMap none;
    EXPECT_FALSE(AnalyzePositionForDisplay(*last, none));
    EXPECT_TRUE(none.empty());
}
