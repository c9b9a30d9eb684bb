// The "threat #1" retry of the checks-only forced-mate kinds: what it proves
// is a mate, it proves the quiet-key mates the checks miss, and the solving
// state's kind comes back whatever the result.

#include <gtest/gtest.h>

#include "search/ForcedMateFixtures.h"
#include "search/ShortTestSupport.h"
#include <stdexcept>

#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/runtime/SearchRoot.h"
#include "search/runtime/ThreatKindRetry.h"
#include "support/MateOracle.h"
#include "board/makers/HeurParams.h"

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

// The retry's search sees kind 3 with the parameter word made for it, and
// the kind the node came with is back after a search that throws, as after
// one that answers.
TEST(ForcedMateRetry, TheKindComesBackWhenTheRetryThrows)
{
    TSearchRoot position("7k/8/6K1/8/8/8/8/Q7 w - - 0 1", 5);
    TChessboard& node = position.Root();
    TSolveState& st = SolveStateOf(node);
    st.m_nFFMKind = 1;
    const auto seesKind3 = [](TChessboard& n) {
        EXPECT_EQ(SolveStateOf(n).m_nFFMKind, 3);
        EXPECT_EQ(n.m_heurParams, ComputeHeurParams(n));
        return int8_t{0};
    };
    EXPECT_EQ(RetryAsThreatKind(node, seesKind3), 0);
    EXPECT_EQ(st.m_nFFMKind, 1);
    const auto fails = [&](TChessboard& n) -> int8_t {
        seesKind3(n);
        throw std::runtime_error("search failed");
    };
    EXPECT_THROW(RetryAsThreatKind(node, fails), std::runtime_error);
    EXPECT_EQ(st.m_nFFMKind, 1);
}
