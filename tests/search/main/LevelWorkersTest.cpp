// The worker thread procedures of the multithreading levels, run by a small
// driver of the test's own.

#include "search/main/LevelWorkers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/forcedmate/ForcedMateSearch.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"

namespace {

struct LevelWorkers : ::testing::Test {
    TSearchProblem problem;
    std::vector<std::unique_ptr<TSearchRoot>> positions;
    TSearchMoveList shared;

    TChessboard& NewNode(const std::string& fen, int plies)
    {
        positions.push_back(std::make_unique<TSearchRoot>(fen, plies));
        TChessboard& node = positions.back()->Root();
        node.m_pProblem = &problem;
        return node;
    }
    template <class R>
    void Run(R& record, uint32_t (*proc)(R*))
    {
        std::thread worker(proc, &record);
        record.m_nState.exchange(WORKER_RELEASED);
        worker.join();
    }
};

} // namespace

// A worker of a built variant runs the search its record's tuple names to
// the end and hands over the answer (the variants themselves are tested
// with the forced-mate search).
TEST_F(LevelWorkers, ForcedMateWorkersRunTheirRecordsTuple)
{
    TFFMThreadParams record;
    record.m_pNode = &NewNode("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    record.m_nKind = 0;
    record.m_byVerifyHeuristics = 0;
    record.m_shLookForQuickerMateDepth = 9;
    shared.m_nCount = 0;
    record.m_pSharedList = &shared;
    TFFMThreadParams probe;
    probe.m_pNode = &NewNode("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    probe.m_shLookForQuickerMateDepth = 9;
    probe.m_byVerifyHeuristics = 0;
    const TSearchResult expected = FFMThreadProc(probe);
    Run(record, &FindMateMultithreadingLevelThreadProcFFM);
    EXPECT_EQ(expected, SR_MATE);
    EXPECT_EQ(record.m_nResult.load(), expected);
    EXPECT_EQ(record.m_nState.load(), WORKER_FINISHED);
    EXPECT_FALSE(record.m_bFailed.load());
}

// A failed worker search proves nothing: its answer is doubtful, the error
// is kept, and the problem is stopped and marked as failed.
TEST_F(LevelWorkers, FailedSearchIsAnErrorNotANoMate)
{
    TFFMThreadParams record;
    record.m_pNode = &NewNode("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    record.m_nKind = 10;
    const uint64_t failures = g_nFailedWorkerSearches.load();
    Run(record, &FindMateMultithreadingLevelThreadProcFFM);
    EXPECT_EQ(record.m_nResult.load(), SR_DOUBTFUL);
    EXPECT_EQ(record.m_nState.load(), WORKER_FINISHED);
    EXPECT_TRUE(record.m_bFailed.load());
    EXPECT_NE(record.m_sError.find("bAllowExceptions"), std::string::npos);
    EXPECT_EQ(g_nFailedWorkerSearches.load(), failures + 1);
    EXPECT_TRUE(problem.m_bSearchFailed.load());
    EXPECT_EQ(problem.m_nCommand.load(), CMD_STOP);
}

TEST_F(LevelWorkers, CancelledRecordIsLeftAlone)
{
    TLevelThreadParams record;
    record.m_pNode = &NewNode("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    record.m_nState.store(WORKER_CANCELLED);
    std::thread worker(&FindMateMultithreadingLevelThreadProc, &record);
    worker.join();
    EXPECT_EQ(record.m_nResult.load(), SR_NOT_SEARCHED);
    EXPECT_EQ(record.m_nState.load(), WORKER_CANCELLED);
}

// Three level workers share the moves of a mate in three: each move is
// searched by one of them, and the one that draws the key answers 1.
TEST_F(LevelWorkers, WorkersShareTheMovesOfANode)
{
    const char* const fen = "1K3RQ1/ppn3p1/r3N1pq/2pN4/2b1kPB1/b5r1/8/2BR4 w - - 0 1";
    TChessboard& driverNode = NewNode(fen, 5);
    shared.m_nCount = GenerateWhiteMovesBySquare(driverNode, shared.m_Moves);
    ASSERT_GT(shared.m_nCount, 10);
    TLevelThreadParams records[3];
    std::vector<std::thread> threads;
    for (int w = 0; w < 3; ++w) {
        records[w].m_pNode = &NewNode(fen, 5);
        records[w].m_pSharedList = &shared;
        records[w].m_nWorkerId = static_cast<int16_t>(w + 1);
        threads.emplace_back(&FindMateMultithreadingLevelThreadProc, &records[w]);
    }
    for (auto& r : records)
        r.m_nState.exchange(WORKER_RELEASED);
    for (auto& t : threads)
        t.join();
    int mates = 0;
    for (auto& r : records) {
        EXPECT_EQ(r.m_nState.load(), WORKER_FINISHED);
        mates += r.m_nResult.load() == SR_MATE;
    }
    EXPECT_EQ(mates, 1);
    EXPECT_EQ(shared.GetNextMoveIndex(), shared.m_nCount);
}

// Workers of level kinds 1 and 2 run the best-defence families' searches
// over the shared moves and find the mate; a kind without a search fails
// rather than answering.
TEST_F(LevelWorkers, BestDefenceLevelKinds)
{
    const char* const fen = "1K3RQ1/ppn3p1/r3N1pq/2pN4/2b1kPB1/b5r1/8/2BR4 w - - 0 1";
    for (int kind : {1, 2}) {
        TSearchMoveList list;
        list.m_nCount = GenerateWhiteMovesBySquare(NewNode(fen, 5), list.m_Moves);
        TLevelThreadParams defence;
        defence.m_pNode = &NewNode(fen, 5);
        defence.m_pSharedList = &list;
        defence.m_nLevelKind = kind;
        Run(defence, &FindMateMultithreadingLevelThreadProc);
        EXPECT_EQ(defence.m_nState.load(), WORKER_FINISHED) << kind;
        EXPECT_EQ(defence.m_nResult.load(), SR_MATE) << kind;
    }

    TSearchMoveList none;
    TLevelThreadParams unbuilt;
    unbuilt.m_pNode = &NewNode(fen, 5);
    unbuilt.m_pSharedList = &none;
    unbuilt.m_nLevelKind = 3;
    Run(unbuilt, &FindMateMultithreadingLevelThreadProc);
    EXPECT_EQ(unbuilt.m_nState.load(), WORKER_FINISHED);
    EXPECT_NE(unbuilt.m_nResult.load(), SR_MATE);
    EXPECT_NE(unbuilt.m_nResult.load(), SR_NO_MATE);
}
