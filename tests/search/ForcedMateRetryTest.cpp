// The "threat #1" retry of the checks-only forced-mate kinds: what it proves
// is a mate, it proves the quiet-key mates the checks miss, and the solving
// state's kind comes back whatever the result.

#include <gtest/gtest.h>

#include "ForcedMateFixtures.h"
#include "ShortTestSupport.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"

using namespace test_support;

TEST(ForcedMateRetry, ProvesQuietKeyMatesAndRestoresTheKind)
{
    int quietOnly = 0, checked = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 3 || checked == 40)
            continue;
        ++checked;
        int8_t checks, retried;
        {
            TSearchRoot position(e.m_fen, 5);
            SolveStateOf(position.Root()).m_nFFMKind = 0;
            checks = FindForcedMate<ffm_test::Variant(0, 255, false, true, false, 9)>(position.Root(), 3);
        }
        {
            TSearchRoot position(e.m_fen, 5);
            TSolveState& st = SolveStateOf(position.Root());
            st.m_nFFMKind = 0;
            retried = RetryAsThreatOfMateInOne<ffm_test::Variant(0, 255, false, true, false, 9)>(position.Root(), 3);
            EXPECT_EQ(st.m_nFFMKind, 0) << e.m_fen;
        }
        EXPECT_GE(retried, checks) << e.m_fen;
        if (retried == 1) {
            TSearchRoot check(e.m_fen, 5);
            EXPECT_TRUE(OracleMatesWithin(check.Root(), 3)) << e.m_fen;
        }
        quietOnly += retried == 1 && checks == 0;
    }
    EXPECT_GT(quietOnly, 0);
}
