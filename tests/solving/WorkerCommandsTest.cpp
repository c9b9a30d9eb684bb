// One root worker and the control block: a stop its own search claimed is
// given back, a jump for every worker is taken back without undoing what
// was given after it, and under the sea-snake switch a worker relaxes its
// heuristics only once the first searches of the open moves have ended.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SolvingFixtures.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "problems/StartNode.h"
#include "search/main/RootWorkers.h"
#include "search/runtime/SearchContext.h"

using namespace solving_test;

namespace {

// A mate in two with its root's first moves published, and worker 0's
// record on a copy of the root, as the drivers make it.
struct TWorkerRig {
    TProblemCollection collection;
    TChessProblem* pProblem = nullptr;
    TMultithreadedChessboard* pRoot = nullptr;
    TMove moves[MOVE_LIST_SIZE];
    uint8_t count = 0;
    TSolveThreadParams* pRecord = nullptr;

    explicit TWorkerRig(uint32_t mask)
    {
        LoadText(collection, "UTF-8\n1 #2 AllSolutions\n{\n  FEN: 6k1/8/6K1/8/8/8/8/R7\n}\n");
        pProblem = collection.Find(1);
        pProblem->m_byRequestedThreads = 2;
        pRoot = static_cast<TMultithreadedChessboard*>(pProblem->PrepareForSolving(2));
        CheckStartingPosition(*pRoot, pProblem->m_wPlies, true, nullptr);
        pRoot->m_specialHeuristics = mask;
        pRoot->m_heurParams = pRoot->ComputeHeurParams();
        count = GenerateWhiteMovesBySquare(*pRoot, moves);
        pRoot->Publish(moves, count);
        pRecord = CloneRootNodeWithContext(new TSolveThreadParams, *pRoot, pRoot);
        pRecord->m_pNode->m_pProblem = pRoot->m_pProblem;
        TSolveState& state = State();
        state.m_nWorkerId = 0;
        state.m_nLevelThreads = 2;
        state.m_nSolveThreads = 2;
        state.SetLogFile(nullptr, -1);
        state.m_PlyMoveCount[pRecord->m_pNode->m_shPliesLeft].store(count);
        state.m_PlyMoveList[pRecord->m_pNode->m_shPliesLeft].store(moves);
    }
    ~TWorkerRig()
    {
        DestroySolveThreadParams(pRecord);
        pRoot->Withdraw();
    }
    TSolveState& State() { return SolveStateOf(*pRecord->m_pNode); }
    TSearchProblem& Control() { return *pRoot->m_pProblem; }
    void Post(uint8_t nCommand, int16_t shSelector)
    {
        Control().LockSpin();
        Control().m_shSelector.store(shSelector);
        Control().m_nCommand.store(nCommand);
        Control().UnlockSpin();
    }
    bool Ended() const { return pRecord->m_nResult.load() != 0; }
};

bool WaitUntil(const std::function<bool()>& done, int ms)
{
    for (int i = 0; i < ms / 10 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

} // namespace

// The stop the worker's search claimed for itself ends the worker and is
// then given back; a stop for every worker stays.
TEST(WorkerCommands, AClaimedStopIsGivenBackAsTheWorkerEnds)
{
    struct TCase {
        int16_t shSelector;
        uint8_t nCommandAfter;
    };
    for (const TCase c : {TCase{0, CMD_RUN}, TCase{ALL_WORKERS, CMD_STOP}}) {
        TWorkerRig rig(0);
        rig.Post(CMD_STOP, c.shSelector);
        rig.State().m_bStopClaimed.store(1);
        RunRootWorker(*rig.pRecord);
        EXPECT_EQ(rig.Control().m_nCommand.load(), c.nCommandAfter) << c.shSelector;
        EXPECT_EQ(rig.State().m_bStopClaimed.load(), 0) << c.shSelector;
    }
}

// A pause given while a jump for every worker stood (after another worker
// took the jump back) is not undone when this worker takes the jump back.
TEST(WorkerCommands, TakingAJumpBackKeepsAPauseGivenMeanwhile)
{
    TWorkerRig rig(0);
    rig.Control().m_wSavedCommand = CMD_RUN;
    rig.Control().m_shSavedSelector = ALL_WORKERS;
    rig.Post(CMD_JUMP, ALL_WORKERS);
    std::thread worker([&] { RunRootWorker(*rig.pRecord); });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    rig.Post(CMD_RUN, ALL_WORKERS);
    rig.Post(CMD_PAUSE, ALL_WORKERS);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(rig.Control().m_nCommand.load(), CMD_PAUSE);
    EXPECT_FALSE(rig.Ended());
    rig.Control().Cancel();
    worker.join();
}

// Move 0 is in its first search by another worker; move 1 failed once and
// is the only one this worker may take.  Before it relaxes its heuristics
// for move 1 the worker waits for move 0's search, or for a stop.
TEST(WorkerCommands, UnderTheSeaSnakeSwitchAWorkerWaitsForTheFirstSearches)
{
    for (const bool bStop : {false, true}) {
        TWorkerRig rig(SH_SEASNAKE);
        ASSERT_GE(rig.count, 3);
        TTakenFirstMove other, once;
        ASSERT_TRUE(rig.pRoot->Take(0, false, other));
        ASSERT_TRUE(rig.pRoot->Take(0, false, once));
        rig.pRoot->Close(once.m_nIndex, FIRST_MOVE_OPEN);
        for (uint8_t k = 2; k < rig.count; ++k)
            rig.pRoot->Close(k, FIRST_MOVE_NO_MATE);
        EXPECT_EQ(GetMinimumThreadDepth(*rig.pRoot), 0);
        std::thread worker([&] { RunRootWorker(*rig.pRecord); });
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_FALSE(rig.Ended()) << bStop;
        if (bStop)
            rig.Control().Cancel();
        else
            rig.pRoot->Close(other.m_nIndex, FIRST_MOVE_NO_MATE);
        EXPECT_TRUE(WaitUntil([&] { return rig.Ended(); }, 5000)) << bStop;
        worker.join();
    }
}
