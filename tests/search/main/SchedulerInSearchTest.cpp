// The main search at the scheduler levels: each White move's Black step runs
// in a slot of a first-move scheduler, slow slots are parked and collected
// later, and the answers stay those of the search without it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>

#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/main/FirstMoveScheduler.h"
#include "search/main/MainMateSearch.h"
#include "search/main/WhiteNodeSteps.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

namespace {

std::atomic<int> g_nSlotHandOvers{0};

void CountSlotHandOver(TSolveState*, TSolveState*)
{
    g_nSlotHandOvers.fetch_add(1);
}

// A node with 15 plies left, deep in a problem of 21 plies (one
// multithreading level, so its White moves lie at the scheduler levels when
// there are any), with a temporary register.
struct TScheduledPosition {
    TSearchProblem problem;
    TSearchRoot root;

    TScheduledPosition(const std::string& fen, uint8_t schedulerLevels) : root(fen, 15)
    {
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 14, false);
        problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
        problem.m_wPlies = 21;
        problem.m_byLevels = 1;
        problem.m_bySchedulerLevels = schedulerLevels;
        root.Root().m_pProblem = &problem;
        root.Root().m_shPliesAtRoot = 21;
    }
    TChessboard& Node() { return root.Root(); }
};

// The same node with the scheduler batch of its White moves open.
struct TBatchPosition : TScheduledPosition {
    main_search::TWhiteNode w;
    main_search::TSchedulerBatch<false> batch;

    explicit TBatchPosition(const std::string& fen) : TScheduledPosition(fen, 5), batch(Node(), w, SolveStateOf(Node()))
    {
        w.count = 2;
    }
    // A register full to its limit with positions stored at five plies; the
    // last emptying long past.
    TAggregatedTemporaryChessboardRegister& FullRegister()
    {
        TAggregatedTemporaryChessboardRegister& reg = *problem.m_TempRegister;
        reg.m_nMaxElements.store(1u << 30);
        uint8_t squares[64];
        for (uint32_t i = 0; i < 2000; ++i) {
            std::memset(squares, 0, sizeof squares);
            squares[0] = WHITE_KING;
            squares[63] = BLACK_KING;
            for (int b = 0; b < 11; ++b)
                squares[8 + b] = (i >> b) & 1 ? WHITE_PAWN : EMPTY;
            reg.StoreSquares(5, squares, false, 1);
        }
        reg.m_nMaxElements.store(reg.GetElementsCount());
        reg.m_nLastEmptyTime.store(0);
        return reg;
    }
};

// A slot of another scheduler holds the last task the process may run.
struct TTaskLimitHeld {
    TTaskLimitHeld()
    {
        g_nSchedulerTaskLimit.store(1);
        g_nSchedulerTasks.fetch_add(1);
    }
    ~TTaskLimitHeld()
    {
        g_nSchedulerTasks.fetch_sub(1);
        g_nSchedulerTaskLimit.store(0);
    }
};

// Budgets of a hundredth of their length, so that slots are parked and
// collected later; slot hand-overs counted.
class SchedulerInSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nSchedulerBudgetSecondMs.store(10);
        g_nSlotHandOvers = 0;
        g_pDisplayedStateCallback.store(&CountSlotHandOver);
    }
    void TearDown() override
    {
        g_pDisplayedStateCallback.store(nullptr);
        g_nSchedulerBudgetSecondMs.store(1000);
    }
};

} // namespace

// Corpus mates in one and two (the oracle's keys mate within any longer
// bound): the search with the scheduler proves the mate within 15 plies,
// its slots ran, and the node leaves no scheduler and no running slot.
TEST_F(SchedulerInSearch, ProvesTheCorpusMates)
{
    for (const char* fen : {"7n/BBP2P1P/8/P1PpK3/P5RR/5k2/Pn2NPN1/3Q2b1 w - d6", "7B/5R2/3p3N/3P4/1K2k2r/4N3/4Q3/8 w - -",
                            "8/p4P1K/rb1N2Bp/p3P3/N3R1P1/1P1k1P2/1Pbrnp2/2R2Q2 w - -",
                            "n7/2r5/1r4R1/4n3/2R1Q1P1/3P1pK1/4N3/7k w - -"}) {
        TScheduledPosition p(fen, 5);
        EXPECT_EQ(FindMate(p.Node(), 1), SR_MATE) << fen;
        EXPECT_TRUE(SolveStateOf(p.Node()).m_mapSchedulers.empty()) << fen;
        EXPECT_EQ(g_nSchedulerTasks.load(), 0u) << fen;
    }
    EXPECT_GT(g_nSlotHandOvers.load(), 0);
}

// Where White has no mate within the bound (the rook needs ten moves, the pawn
// is caught), every slot's answer is collected before the node answers,
// and the answer is the one of the search without scheduler.
TEST_F(SchedulerInSearch, NoMateAsWithoutTheScheduler)
{
    for (const char* fen : {"7k/8/8/8/8/8/8/K5R1 w - -", "8/8/8/4k3/8/8/3P4/K7 w - -"}) {
        TScheduledPosition alone(fen, 0);
        const TSearchResult expected = FindMate(alone.Node(), 1);
        EXPECT_LE(expected, SR_NO_MATE) << fen;
        g_nSlotHandOvers = 0;
        TScheduledPosition scheduled(fen, 5);
        EXPECT_EQ(FindMate(scheduled.Node(), 1), expected) << fen;
        EXPECT_EQ(g_nSchedulerTasks.load(), 0u) << fen;
        EXPECT_GT(g_nSlotHandOvers.load(), 0) << fen;
    }
}


// A move that finds no room in the scheduler is searched by the node itself.
// When no slot node could be made for it, the register is asked to free
// memory before each new try; when the task limit refused it, freeing
// register memory makes no room, and the register keeps its entries.
TEST_F(SchedulerInSearch, FailedSubmissionFreesRegisterMemoryOnlyWhenMemoryRanOut)
{
    TBatchPosition p("7k/5K2/8/8/8/8/8/6R1 w - -");
    ASSERT_FALSE(p.batch.Open());
    ASSERT_TRUE(p.batch.InUse());
    TChessboard* child = test_support::PlayMove(p.Node(), "g1g2");
    ASSERT_NE(child, nullptr);

    TAggregatedTemporaryChessboardRegister& reg = p.FullRegister();
    const uint32_t full = reg.GetElementsCount();
    ASSERT_GT(full, 1000u);
    g_nRefuseSlotNodes.store(4); // the submission and its three retries
    EXPECT_EQ(p.batch.Submit(*child, 0), main_search::TSubmission::Failed);
    g_nRefuseSlotNodes.store(0);
    EXPECT_LT(reg.GetElementsCount(), full) << "out of memory: the register frees some";

    p.FullRegister();
    {
        TTaskLimitHeld held;
        EXPECT_EQ(p.batch.Submit(*child, 0), main_search::TSubmission::Failed);
    }
    EXPECT_EQ(reg.GetElementsCount(), reg.m_nMaxElements.load()) << "the task limit: the register keeps its entries";
}

// After an earlier move of the node ran in a slot, the task limit held by a
// slot of another scheduler (one parked above this node, say, that can only
// go on once this node is done) refuses every new submission.  The move is
// then searched in the node's thread: waiting for room and submitting it
// again would never end.  (The time bound only catches that wait.)
TEST_F(SchedulerInSearch, RefusedMoveAfterAnEarlierSlotIsSearchedHere)
{
    TBatchPosition p("7k/5K2/8/8/8/8/8/6R1 w - -");
    ASSERT_FALSE(p.batch.Open());
    ASSERT_TRUE(p.batch.InUse());
    TChessboard* stalemate = test_support::PlayMove(p.Node(), "g1g7"); // Black has no move
    ASSERT_NE(stalemate, nullptr);
    ASSERT_EQ(p.batch.Submit(*stalemate, 0), main_search::TSubmission::Answered);
    EXPECT_EQ(p.batch.SubmittedAnswer(), SR_NO_MATE);

    TChessboard* child = test_support::PlayMove(p.Node(), "g1g2");
    ASSERT_NE(child, nullptr);
    TTaskLimitHeld held;
    auto submitted = std::async(std::launch::async, [&] { return p.batch.Submit(*child, 1); });
    if (submitted.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "the refused move was neither submitted nor left to the node";
        p.problem.SetCommand(CMD_STOP, ALL_WORKERS); // lets the waiting submission go
    }
    EXPECT_EQ(submitted.get(), main_search::TSubmission::Failed);
}
