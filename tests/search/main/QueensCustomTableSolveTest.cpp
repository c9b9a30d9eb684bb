// A solve of a single-queen pattern with its custom table in the data folder.
// The table holds the mates of the queen's play alone, every other man
// standing where it is; the solve plays every man, so it must find every key
// it finds without any table.  Long: each solve of the mate in 7 searches a
// million nodes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/texts/MoveText.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/TableTestSupport.h"
#include "registers/ProblemRegisters.h"
#include "search/main/RootSolve.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "settings/Options.h"

namespace {

// Black's bishops a8 and g1 boxed in by their own pawns; White's king, rook
// and pawn under black pawns the bishops protect.  Mate in 7, with keys of
// the queen that need the rook later on.
constexpr const char* kPattern = "b3k3/1p6/1P6/8/8/3Q4/5p1p/5RbK w - - 0 1";
constexpr int kMoves = 7;

std::vector<std::string> AllKeys(uint8_t nTablesRatio)
{
    MaxMemRatioForPrecalculatedData.store(nTablesRatio);
    TGlobalRegisterManager::Instance().ReleaseAll(false);
    TSearchProblem problem;
    problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
    problem.m_byMode = MODE_ALL_SOLUTIONS;
    problem.m_wPlies = 2 * kMoves - 1;
    TSearchRoot position(kPattern, 2 * kMoves - 1);
    position.Root().m_pProblem = &problem;
    TMoveVector keys(true);
    SolvePosition<false>(position.Root(), position.Root().m_shPliesLeft, &keys, {});
    EXPECT_FALSE(problem.m_bSearchFailed.load());
    std::vector<std::string> out;
    for (const TMove& key : keys)
        out.push_back(MoveToCoordinates(key));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(QueensCustomTableSolveLong, EveryKeyOfTheSolveWithoutTablesIsFound)
{
    table_tests::TDataFolder folder("queenstable");
    const uint8_t savedRatio = MaxMemRatioForPrecalculatedData.load();
    TSearchRoot pattern(kPattern, 2 * kMoves - 1);
    ASSERT_EQ(table_tests::FillCustomTypeOf(pattern.Root()), "");

    const std::vector<std::string> withoutTables = AllKeys(0);
    EXPECT_GT(withoutTables.size(), 20u);
    EXPECT_TRUE(std::find(withoutTables.begin(), withoutTables.end(), "d3d6") != withoutTables.end());
    EXPECT_EQ(AllKeys(20), withoutTables);
    MaxMemRatioForPrecalculatedData.store(savedRatio);
}
