// The register probe of a Black node in the root solve's quick test, against
// the probe of the regression drivers: both ask the precalculated tables for
// a reply that neither the temporary register nor a short mate settles, and
// must give the same verdict.

#include <gtest/gtest.h>

#include <memory>

#include "search/FixedAnswerTable.h"
#include "endgame/GlobalRegisterManager.h"
#include "search/main/RootMoveTests.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/RegisterProbes.h"

namespace {

// Black: Kh8 and Pa7; White: Ka1, Rg1.  No reply is mated in one or two.
constexpr const char* kRookAgainstPawn = "7k/p7/8/8/8/8/8/K5R1 b - - 0 1";

} // namespace

TEST(BlackNodeTableProbe, TablesDecideWhatTheShortMatesLeaveOpen)
{
    struct TCase {
        uint16_t m_answer;
        int8_t m_result;
    };
    // Within the 9 plies after the reply: mated; beyond them or no mate: the
    // reply escapes; no entry: open, never a mate.
    const TCase cases[] = {{5, 1}, {9, 1}, {11, 0}, {0, 0}, {TABLE_NO_ANSWER, -1}};
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    for (const TCase& c : cases) {
        TSearchRoot position(kRookAgainstPawn, 10);
        TChessboard& root = position.Root();
        root.m_shPliesAtRoot = 11;
        root.m_nodeFlags |= NF_PRECALCULATED;
        auto table = std::make_unique<TFixedAnswerTable>(c.m_answer);
        TGlobalRegister* p = table.get();
        manager.AddLoaded(GetPositionTypeNumberSimple(root), std::move(table));
        EXPECT_EQ(ProbeRegistersAtBlackNode(root, 9), c.m_result) << c.m_answer;
        EXPECT_EQ(ProbeRegistersAtNode(root), c.m_result) << c.m_answer;
        EXPECT_EQ(manager.GetUseCount(p), 0) << "every use is handed back";
        manager.ReleaseAll(false);
    }
}

// Without the node flag a table is asked only for a small position under a
// deep outer reply ordering.
TEST(BlackNodeTableProbe, LoadsTablesOnlyUnderDeepOrdering)
{
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    TSearchRoot position(kRookAgainstPawn, 10);
    TChessboard& root = position.Root();
    root.m_shPliesAtRoot = 11;
    manager.AddLoaded(GetPositionTypeNumberSimple(root), std::make_unique<TFixedAnswerTable>(5));
    EXPECT_EQ(ProbeRegistersAtBlackNode(root, 9), -1);
    TSolveState& st = position.Context().m_state;
    TChessboard orderingRoot = root;
    orderingRoot.m_shPliesLeft = 16;
    st.m_nOrderingNesting = 1;
    st.m_pOrderingRoot = &orderingRoot;
    EXPECT_EQ(ProbeRegistersAtBlackNode(root, 9), 1);
    manager.ReleaseAll(false);
    EXPECT_FALSE(manager.HasLoadedTables());
}
