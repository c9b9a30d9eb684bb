// The per-ply entries the progress display reads: while a search runs, the
// list at a ply of the line it reports is a list of a frame still running
// (the move the line took there is in it); once it returns, no entry points
// into its dead frames.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/ShortTestSupport.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchEntries.h"
#include "search/main/MainMateSearch.h"
#include "search/main/RootSolve.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

namespace {

struct TProblemRoot {
    TSearchProblem problem;
    TSearchRoot position;
    TMoveVector solutions{true};

    TProblemRoot(const std::string& fen, int plies) : position(fen, plies)
    {
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_wPlies = static_cast<uint16_t>(plies);
        position.Root().m_pProblem = &problem;
    }
    TChessboard& Root() { return position.Root(); }
};

// Plies whose entry is not the reset one.
std::vector<int> TouchedPlies(const TSolveState& st)
{
    std::vector<int> plies;
    for (int p = 0; p < SEARCH_STACK_SLOTS; ++p)
        if (st.m_PlyMoveList[p].Get() || st.m_PlyMoveCount[p].Get() || st.m_PlyMoveIndex[p].Get() != 255 ||
            st.m_PlyMoveIndexShown[p].Get() != 255)
            plies.push_back(p);
    return plies;
}

std::string Plies(const std::vector<int>& plies)
{
    std::string text;
    for (int p : plies)
        text += std::to_string(p) + " ";
    return text;
}

int g_nReports = 0;
int g_nListedMoves = 0;
std::vector<std::string> g_Faults;

// At each report, every ply of the reporting line that has a list lists the
// move the line took there.
void CheckLiveLists(TChessboard* node, uint64_t)
{
    if (node == nullptr || node->m_pContext == nullptr)
        return;
    ++g_nReports;
    const TSolveState& st = SolveStateOf(*node);
    for (const TChessboard* c = node; c->m_pParent && c->m_pParent->m_pContext == node->m_pContext; c = c->m_pParent) {
        const int ply = c->m_pParent->m_shPliesLeft;
        const TMove* list = st.m_PlyMoveList[ply].Get();
        if (list == nullptr)
            continue;
        const TMove* end = list + st.m_PlyMoveCount[ply].Get();
        if (std::find(list, end, c->m_lastMove) == end)
            g_Faults.push_back("ply " + std::to_string(ply) + " does not list the line's move");
        else
            ++g_nListedMoves;
    }
}

} // namespace

TEST(ShownPlyEntries, SearchesLeaveNoListOfAFrameThatReturned)
{
    int searched = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 3 || searched >= 12)
            continue;
        ++searched;
        const int plies = 2 * e.m_nMoves - 1;
        for (int search = 0; search < 3; ++search) {
            TProblemRoot root(e.m_fen, plies);
            TSolveState& st = SolveStateOf(root.Root());
            st.ResetPerPlyTables();
            switch (search) {
            case 0: FindMateNode<TPlainSearch>(root.Root(), 1); break;
            case 1: SubSearchStep<2>(root.Root(), static_cast<uint16_t>(e.m_nMoves)); break;
            default: SolvePosition<false>(root.Root(), plies, &root.solutions, {}); break;
            }
            EXPECT_EQ(Plies(TouchedPlies(st)), "") << "search " << search << " of " << e.m_fen;
        }
    }
    EXPECT_EQ(searched, 12);
}

TEST(ShownPlyEntries, AReportingLineListsItsMovesAtItsPlies)
{
    g_nReports = g_nListedMoves = 0;
    g_Faults.clear();
    SetProgressCallback(&CheckLiveLists);
    // No mate in six: the search goes through every node nine plies deep,
    // where the main search reports.
    for (const char* fen : {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "8/8/8/3k4/8/8/2P5/2K5 w - - 0 1"}) {
        TProblemRoot root(fen, 11);
        SolvePosition<false>(root.Root(), 11, &root.solutions, {});
        EXPECT_TRUE(root.solutions.Empty()) << fen;
    }
    SetProgressCallback(nullptr);
    EXPECT_EQ(g_Faults, std::vector<std::string>{});
    EXPECT_GT(g_nReports, 0);
    EXPECT_GT(g_nListedMoves, 0);
}
