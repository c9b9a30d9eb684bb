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
#include "problems/ProblemParser.h"
#include "problems/StartNode.h"
#include "search/main/RootWorkers.h"
#include "search/runtime/SearchContext.h"
#include "board/makers/HeurParams.h"

using namespace solving_test;

namespace {

constexpr const char* kProblemText = "1 #2 AllSolutions\n{\n  FEN: 6k1/8/6K1/8/8/8/8/R7\n}\n";

// A mate in two with its root's first moves published, and worker 0's
// record on a copy of the root, as the drivers make it.
struct TWorkerRig {
    TProblemCollection collection;
    TChessProblem* pProblem = nullptr;
    TMultithreadedChessboard* pRoot = nullptr;
    TMove moves[MOVE_LIST_SIZE];
    uint8_t count = 0;
    TSolveThreadParams* pRecord = nullptr;
    std::vector<TSolveThreadParams*> others;

    // The problem comes from the collection unless one is given.
    explicit TWorkerRig(uint32_t mask, TChessProblem* pGiven = nullptr, int passState = -1)
    {
        if (pGiven) {
            ParseProblem(*pGiven, kProblemText, true, {});
            pProblem = pGiven;
        } else {
            LoadText(collection, std::string("UTF-8\n") + kProblemText);
            pProblem = collection.Find(1);
        }
        pProblem->m_byRequestedThreads = 2;
        pRoot = static_cast<TMultithreadedChessboard*>(pProblem->PrepareForSolving(2));
        CheckStartingPosition(*pRoot, pProblem->m_wPlies, true, nullptr);
        pRoot->m_specialHeuristics = mask;
        pRoot->m_heurParams = ComputeHeurParams(*pRoot);
        count = GenerateWhiteMovesBySquare(*pRoot, moves);
        if (passState >= 0)
            pRoot->m_passState = static_cast<uint8_t>(passState);
        pRoot->Publish(moves, count);
        pRecord = MakeRecord(0);
    }
    ~TWorkerRig()
    {
        for (TSolveThreadParams* p : others)
            DestroySolveThreadParams(p);
        DestroySolveThreadParams(pRecord);
        pRoot->Withdraw();
    }
    // Worker id's record on a copy of the root, as the drivers make it.
    TSolveThreadParams* MakeRecord(int16_t id)
    {
        TSolveThreadParams* p = CloneRootNodeWithContext(new TSolveThreadParams, *pRoot, pRoot);
        p->m_pNode->m_pProblem = pRoot->m_pProblem;
        TSolveState& state = SolveStateOf(*p->m_pNode);
        state.m_nWorkerId = id;
        state.m_nLevelThreads = 2;
        state.m_nSolveThreads = 2;
        state.SetLogFile(nullptr, -1);
        state.m_PlyMoveCount[p->m_pNode->m_shPliesLeft].store(count);
        state.m_PlyMoveList[p->m_pNode->m_shPliesLeft].store(moves);
        if (id != 0)
            others.push_back(p);
        return p;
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

namespace {

// Under SH_ZUGZWANG the worker asks the per-move map for each first move just
// before its search.  The first time it asks for the chosen move, this problem
// posts a stop for the worker as a search does when its move is watched:
// claimed by that worker's state.
class TClaimsAStopOnAMove : public TChessProblem {
public:
    TSolveState* m_pClaimer = nullptr;
    TMove m_chosen{};
    mutable std::atomic<int> m_nAsked{0};

    bool HasMoveEntry(const TMove& move) const override
    {
        if (m_pClaimer && move == m_chosen && m_nAsked.fetch_add(1) == 0) {
            auto& control = const_cast<TClaimsAStopOnAMove&>(*this);
            if (control.RaiseCommand(CMD_STOP, m_pClaimer->m_nWorkerId))
                m_pClaimer->m_bStopClaimed.store(1);
        }
        return true;
    }
};

} // namespace

// A stop addressed to the worker cuts the search of a key short in the pass
// without heuristics.  The cut search proves nothing either way: the key stays
// open, the worker takes it again once the claim is given back, and the solve
// ends with every key of an undisturbed run.
TEST(WorkerCommands, AKeyWhoseSearchAStopForItsWorkerCutIsSearchedAgain)
{
    TWorkerRig plain(0, nullptr, PASS_FINAL);
    RunRootWorker(*plain.pRecord);
    const std::vector<std::string> keys = KeyTexts(plain.pRecord->m_FoundMoves.m_Moves);
    ASSERT_FALSE(keys.empty());

    TClaimsAStopOnAMove problem;
    TWorkerRig rig(SH_ZUGZWANG, &problem, PASS_FINAL);
    problem.m_pClaimer = &rig.State();
    problem.m_chosen = plain.pRecord->m_FoundMoves.m_Moves[0];
    RunRootWorker(*rig.pRecord);
    ASSERT_EQ(problem.m_nAsked.load(), 1);
    EXPECT_EQ(KeyTexts(rig.pRecord->m_FoundMoves.m_Moves), keys);
    EXPECT_EQ(rig.Control().m_nCommand.load(), CMD_RUN);
}

// The claimed stop is given back as the worker ends: the command goes back
// to run unless every worker is to stop.  While the claimed stop stands no
// command for another worker can be posted, so whatever stands in its place
// here ends with it, and worker 0, not addressed, searches on.
TEST(WorkerCommands, GivingBackAClaimedStopPutsTheCommandBackToRun)
{
    for (const uint8_t nCommand : {CMD_PAUSE, CMD_JUMP, CMD_STOP}) {
        TWorkerRig rig(0);
        rig.Control().m_wSavedCommand = CMD_RUN;
        rig.Control().m_shSavedSelector = ALL_WORKERS;
        rig.State().m_bStopClaimed.store(1);
        rig.Post(nCommand, 1);
        RunRootWorker(*rig.pRecord);
        EXPECT_EQ(rig.Control().m_nCommand.load(), CMD_RUN) << int(nCommand);
        EXPECT_EQ(rig.Control().m_shSelector.load(), 1) << int(nCommand);
        EXPECT_EQ(rig.State().m_bStopClaimed.load(), 0) << int(nCommand);
        EXPECT_EQ(rig.pRecord->m_nResult.load(), 1) << "worker 0 searched on: " << int(nCommand);
    }
}

// A worker takes its own node as the root of its searches, and ends with its
// per-ply tables at their start values and the driver's vectors forgotten.
TEST(WorkerRun, EndsWithItsTablesReset)
{
    TWorkerRig rig(0);
    TChessboard& node = *rig.pRecord->m_pNode;
    const uint16_t plies = node.m_shPliesLeft;
    RunRootWorker(*rig.pRecord);
    ASSERT_EQ(rig.pRecord->m_nResult.load(), 1);
    const TSolveState& state = rig.State();
    EXPECT_EQ(state.m_pRootBoard, &node);
    EXPECT_EQ(state.m_PlyMoveIndex[plies].Get(), 255);
    EXPECT_EQ(state.m_PlyMoveCount[plies].Get(), 0);
    EXPECT_EQ(state.m_PlyMoveList[plies].Get(), nullptr);
    EXPECT_EQ(state.m_pMoveStates, nullptr);
}
