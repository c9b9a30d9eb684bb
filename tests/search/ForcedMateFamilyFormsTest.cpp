// The forms of kinds 6 to 9 that no root enters (without register look-up,
// with the queen cap) and the queen cap itself.

#include <gtest/gtest.h>

#include <string>

#include "ShortTestSupport.h"
#include "search/forcedmate/ForcedMateFamilyForms.h"
#include "search/forcedmate/ForcedMateQueenCap.h"
#include "search/forcedmate/ForcedMateRoot.h"
#include "search/forcedmate/ForcedMateSearch.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"
#include "support/TestMoves.h"

using namespace test_support;

// Every form of kinds 6 to 9 exists, so no worker of theirs fails for want
// of its variant; each resolves to the search of its own parameters; and
// every variant a root may choose for kinds 0 to 9 exists.
TEST(ForcedMateFamilyForms, EveryFormOfTheLongKindsAndEveryRootChoiceExists)
{
    for (uint8_t kind = 6; kind <= 9; ++kind)
        for (uint8_t vh : {255, 0, 1})
            for (bool log : {false, true})
                for (bool lookUp : {false, true})
                    for (bool cap : {false, true})
                        for (uint16_t depth : {9, 11, 0x7fff})
                            EXPECT_NE(FindFFMVariant({kind, vh, log, lookUp, cap, depth}), nullptr)
                                << int(kind) << " " << int(vh) << log << lookUp << cap << " " << depth;
    struct {
        TFFMVariant v;
        TFFMSearchFn fn;
    } spelled[] = {
        {{6, 255, true, false, true, 9}, &FindForcedMate<6, 255, true, false, true, 9>},
        {{7, 1, false, true, true, 11}, &FindForcedMate<7, 1, false, true, true, 11>},
        {{8, 0, true, false, false, 0x7fff}, &FindForcedMate<8, 0, true, false, false, 0x7fff>},
        {{9, 1, false, false, true, 11}, &FindForcedMate<9, 1, false, false, true, 11>},
        {{2, 0, false, false, false, 11}, &FindForcedMate<2, 0, false, false, false, 11>},
        {{7, 255, false, true, false, 11}, &FindForcedMate<7, 255, false, true, false, 11>},
    };
    for (const auto& s : spelled)
        EXPECT_EQ(FindFFMVariant(s.v), s.fn);

    TSearchRoot position("6k1/5ppp/8/8/8/8/5PPP/3RR1K1 w - - 0 1", 3);
    TChessboard& root = position.Root();
    TSolveState& st = SolveStateOf(root);
    TSearchProblem problem;
    root.m_pProblem = &problem;
    for (uint8_t kind = 0; kind <= 9; ++kind)
        for (uint8_t choice : {0, 1, 255})
            for (int16_t setting : {-1, 0, 31})
                for (bool log : {false, true}) {
                    st.m_nFFMKind = kind;
                    st.m_byVerifyHeuristics = choice;
                    problem.m_shShortMateDepth = setting;
                    EXPECT_NE(FindFFMVariant(ChooseFirstFFMVariant(root, log)), nullptr)
                        << int(kind) << " " << int(choice) << " " << setting;
                }
    root.m_pProblem = nullptr;
}

// The replies to a candidate that puts a white queen on its square are
// searched with at most four moves while fewer than three black officers
// stand on the inner squares of the position before it.
TEST(ForcedMateFamilyForms, QueenCapLimitsRepliesAfterAQueenMoveAgainstFewInnerOfficers)
{
    struct {
        const char* fen;
        const char* move;
        uint16_t nReplyMoves, expected;
    } cases[] = {
        {"7k/8/2n5/3r4/8/8/8/Q5K1 w - - 0 1", "a1a2", 9, 4},      // two inner officers
        {"7k/8/2n5/3r4/8/8/8/Q5K1 w - - 0 1", "a1a2", 5, 4},
        {"7k/8/2n5/3r4/8/8/8/Q5K1 w - - 0 1", "a1a2", 4, 4},      // already within the cap
        {"7k/8/2n5/3r4/8/8/8/Q5K1 w - - 0 1", "a1a2", 3, 3},
        {"7k/8/2n5/3r4/8/8/8/Q5K1 w - - 0 1", "g1f2", 9, 9},      // a king move
        {"7k/8/2n1b3/3r4/8/8/8/Q5K1 w - - 0 1", "a1a2", 9, 9},    // three inner officers
        {"b6k/8/2n5/3r4/8/8/8/Q5K1 w - - 0 1", "a1a2", 9, 4},     // an edge bishop is no inner one
        {"7k/1P6/2n5/3r4/8/8/8/6K1 w - - 0 1", "b7b8q", 9, 4},    // a promotion to a queen
        {"7k/1P6/2n5/3r4/8/8/8/6K1 w - - 0 1", "b7b8r", 9, 9},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 19);
        TChessboard* child = PlayMove(position.Root(), c.move);
        ASSERT_NE(child, nullptr) << c.fen << " " << c.move;
        EXPECT_EQ(CapRepliesAfterQueenMove(*child, c.nReplyMoves), c.expected) << c.fen << " " << c.move;
    }
}

namespace {

template <uint8_t kKind, bool kLookUp, bool kCap>
int8_t RunForm(const std::string& fen, int n)
{
    TSearchRoot position(fen, 2 * n - 1);
    return FindForcedMate<kKind, 255, false, kLookUp, kCap, 9>(position.Root(), static_cast<uint16_t>(n));
}

} // namespace

// On the corpus's short problems (below the register's reach) the forms
// without look-up answer as the roots' forms, the capped forms never prove
// more, and whatever they prove is a mate by the oracle.
TEST(ForcedMateFamilyForms, FormsProveWhatTheRootFormsProveAndOnlyMates)
{
    int proved = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 2 || e.m_nMoves > 3)
            continue;
        for (int kind : {6, 7}) {
            const int8_t rootForm = kind == 6 ? RunForm<6, true, false>(e.m_fen, e.m_nMoves) : RunForm<7, true, false>(e.m_fen, e.m_nMoves);
            const int8_t plain = kind == 6 ? RunForm<6, false, false>(e.m_fen, e.m_nMoves) : RunForm<7, false, false>(e.m_fen, e.m_nMoves);
            const int8_t capped = kind == 6 ? RunForm<6, false, true>(e.m_fen, e.m_nMoves) : RunForm<7, false, true>(e.m_fen, e.m_nMoves);
            EXPECT_EQ(plain, rootForm) << e.m_fen << " kind " << kind;
            EXPECT_LE(capped, rootForm) << e.m_fen << " kind " << kind;
            if (capped == 1) {
                ++proved;
                TSearchRoot check(e.m_fen, 2 * e.m_nMoves - 1);
                EXPECT_TRUE(OracleMatesWithin(check.Root(), e.m_nMoves)) << e.m_fen;
            }
        }
    }
    EXPECT_GT(proved, 20);
}
