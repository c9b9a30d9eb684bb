// Both root drivers try a first move by one step: while a move is searched,
// the solving state names it as the current first move and its index at the
// root ply, which is what the progress display shows.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "SolvingFixtures.h"
#include "search/main/RootSolve.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"

using namespace solving_test;

namespace {

struct TReport {
    bool bTried = false;   // a first move was under way
    bool bIndexed = false; // the root ply's index points at that move in the published list
};

std::mutex g_reportsLock;
std::vector<TReport> g_reports; // under g_reportsLock

void RecordReport(TChessboard* node, uint64_t)
{
    if (!node)
        return;
    const TSolveState& state = SolveStateOf(*node);
    const int ply = node->m_shPliesLeft;
    const TMove tried = state.m_moveRootTried;
    const uint8_t index = state.m_PlyMoveIndex[ply].Get();
    const TMove* list = state.m_PlyMoveList[ply].load();
    TReport report;
    report.bTried = tried.m_from != tried.m_to;
    report.bIndexed = list && index < state.m_PlyMoveCount[ply].load() && list[index] == tried;
    std::lock_guard<std::mutex> lock(g_reportsLock);
    g_reports.push_back(report);
}

// The reports of one solve of the problem, with the given number of threads
// (1: the root solve, else the workers).
std::vector<TReport> ReportsOfSolve(const std::string& text, int threads)
{
    TProblemCollection collection;
    LoadText(collection, text);
    g_reports.clear();
    SetProgressCallback(&RecordReport);
    TSearchResult result = SR_NO_MATE;
    if (threads == 1) {
        TChessboard& start = PreparedStart(collection, 1);
        TMoveVector solutions(true);
        result = SolvePosition(false, start, collection.Find(1)->m_wPlies, &solutions, {});
    } else {
        result = SolveOnTwoThreads(collection, 0).result;
    }
    SetProgressCallback(nullptr);
    EXPECT_EQ(result, SR_MATE);
    std::lock_guard<std::mutex> lock(g_reportsLock);
    return g_reports;
}

} // namespace

TEST(RootFirstMoveStep, BothDriversNameTheMoveUnderWayAndItsIndex)
{
    const std::string text = "UTF-8\n1 #3 AllSolutions\n{\n  FEN: 5R2/1N3p2/3pk3/6PR/3Q4/B3K3/8/8\n}\n";
    for (int threads : {1, 2}) {
        int nTried = 0;
        for (const TReport& r : ReportsOfSolve(text, threads)) {
            if (!r.bTried)
                continue;
            ++nTried;
            EXPECT_TRUE(r.bIndexed) << threads << " thread(s)";
        }
        EXPECT_GT(nTried, 0) << threads << " thread(s)";
    }
}
