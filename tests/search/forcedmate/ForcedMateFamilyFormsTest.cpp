// The forms of kinds 3 to 9 that no root enters (without register look-up,
// with the queen cap) and the queen cap itself.

#include <gtest/gtest.h>

#include <string>

#include "search/ForcedMateFixtures.h"
#include "search/ShortTestSupport.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/forcedmate/ForcedMateRoot.h"
#include "search/forcedmate/ForcedMateSearch.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"

using namespace test_support;

// Every form of kinds 3 to 9 exists, so no worker of theirs fails for want
// of its variant; each resolves to the search of its own parameters; and
// every variant a root may choose for kinds 0 to 9 exists.
TEST(ForcedMateFamilyForms, EveryFormOfTheLongKindsAndEveryRootChoiceExists)
{
    for (uint8_t kind = 3; kind <= 9; ++kind)
        for (uint8_t vh : {255, 0, 1})
            for (bool log : {false, true})
                for (bool lookUp : {false, true})
                    for (bool cap : {false, true})
                        for (uint16_t depth : {9, 11, 0x7fff})
                            EXPECT_NE(FindFFMVariant(ffm_test::Variant(kind, vh, log, lookUp, cap, depth)), nullptr)
                                << int(kind) << " " << int(vh) << log << lookUp << cap << " " << depth;
    const ffm_test::TSpelledVariant spelled[] = {
        ffm_test::Spelled<ffm_test::Variant(6, 255, true, false, true, 9)>(),
        ffm_test::Spelled<ffm_test::Variant(7, 1, false, true, true, 11)>(),
        ffm_test::Spelled<ffm_test::Variant(8, 0, true, false, false, 0x7fff)>(),
        ffm_test::Spelled<ffm_test::Variant(9, 1, false, false, true, 11)>(),
        ffm_test::Spelled<ffm_test::Variant(2, 0, false, false, false, 11)>(),
        ffm_test::Spelled<ffm_test::Variant(7, 255, false, true, false, 11)>(),
        ffm_test::Spelled<ffm_test::Variant(3, 0, true, false, true, 9)>(),
        ffm_test::Spelled<ffm_test::Variant(5, 255, false, true, false, 11)>(),
    };
    for (const auto& s : spelled)
        EXPECT_EQ(FindFFMVariant(s.m_variant), s.m_search) << s.m_variant;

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
                    EXPECT_NE(FindFFMVariant(ChooseFirstFFMVariant(root, TFFMLog{log})), nullptr)
                        << int(kind) << " " << int(choice) << " " << setting;
                }
    root.m_pProblem = nullptr;
}

namespace {

template <uint8_t kKind, bool kLookUp, bool kCap>
int8_t RunForm(const std::string& fen, int n)
{
    TSearchRoot position(fen, 2 * n - 1);
    constexpr TFFMInstanceParams kVariant = ffm_test::Variant(kKind, 255, false, kLookUp, kCap, 9);
    return FindForcedMate<kVariant>(position.Root(), static_cast<uint16_t>(n));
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
        for (int kind : {3, 6, 7}) {
            const auto run = [&](auto form3, auto form6, auto form7) {
                return kind == 3 ? form3(e.m_fen, e.m_nMoves) : kind == 6 ? form6(e.m_fen, e.m_nMoves) : form7(e.m_fen, e.m_nMoves);
            };
            const int8_t rootForm = run(&RunForm<3, true, false>, &RunForm<6, true, false>, &RunForm<7, true, false>);
            const int8_t plain = run(&RunForm<3, false, false>, &RunForm<6, false, false>, &RunForm<7, false, false>);
            const int8_t capped = run(&RunForm<3, false, true>, &RunForm<6, false, true>, &RunForm<7, false, true>);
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
