#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Ticks.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"

namespace {

// A search node of a problem, with a context of its own, as a worker holds it.
struct TWorkerNode {
    TChessboard board;
    explicit TWorkerNode(TSearchProblem& problem, int16_t nWorkerId)
    {
        AttachNewSearchContext(board);
        board.m_pProblem = &problem;
        State().m_nWorkerId = nWorkerId;
    }
    ~TWorkerNode() { board.ReleaseSearchContext(); }
    TSolveState& State() { return SolveStateOf(board); }
};

void Post(TSearchProblem& p, uint8_t nCommand, int16_t shSelector)
{
    p.m_shSelector = shSelector;
    p.m_nCommand = nCommand;
}

} // namespace

TEST(StopClaim, SucceedsUnlessAStopIsInForce)
{
    TSearchProblem problem;
    TWorkerNode node(problem, 4);
    for (uint8_t nCommand : {CMD_RUN, CMD_PAUSE, CMD_JUMP}) {
        Post(problem, nCommand, ALL_WORKERS);
        node.State().m_bStopClaimed = 0;
        EXPECT_TRUE(ClaimStopRequest(node.board)) << int(nCommand);
        EXPECT_EQ(problem.m_nCommand.load(), CMD_STOP);
        EXPECT_EQ(problem.m_shSelector.load(), 4);
        EXPECT_EQ(node.State().m_bStopClaimed.load(), 1);
    }
    // A stop already aimed at this worker is claimed again.
    EXPECT_TRUE(ClaimStopRequest(node.board));

    // A stop for everybody stays untouched.
    Post(problem, CMD_STOP, ALL_WORKERS);
    node.State().m_bStopClaimed = 0;
    EXPECT_FALSE(ClaimStopRequest(node.board));
    EXPECT_EQ(problem.m_shSelector.load(), ALL_WORKERS);
    EXPECT_EQ(node.State().m_bStopClaimed.load(), 0);

    // A thread with id -1 claims whatever stop is in force.
    TWorkerNode any(problem, ALL_WORKERS);
    Post(problem, CMD_STOP, 9);
    EXPECT_TRUE(ClaimStopRequest(any.board));
    EXPECT_EQ(problem.m_shSelector.load(), ALL_WORKERS);
}

TEST(StopClaim, GivesUpWhileAbortedOrWhenEverybodyIsStopped)
{
    TSearchProblem problem;
    TWorkerNode node(problem, 2);
    Post(problem, CMD_STOP, 5);
    node.State().m_nAbortLevel = 2;
    EXPECT_FALSE(ClaimStopRequest(node.board));
    EXPECT_EQ(problem.m_shSelector.load(), 5);

    // Waiting on worker 5's stop, it gives up once the stop is for everybody.
    node.State().m_nAbortLevel = 0;
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = ClaimStopRequest(node.board) ? 1 : 0; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(result.load(), -1);
    problem.Cancel();
    waiter.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(problem.m_shSelector.load(), ALL_WORKERS);
}

TEST(StopClaim, ReleaseResetsTheCommandExceptAStopForAll)
{
    TSearchProblem problem;
    TWorkerNode node(problem, 3);
    EXPECT_FALSE(ReleaseStopClaim(node.State(), problem));
    ASSERT_TRUE(ClaimStopRequest(node.board));
    EXPECT_TRUE(ReleaseStopClaim(node.State(), problem));
    EXPECT_EQ(problem.m_nCommand.load(), CMD_RUN);
    EXPECT_EQ(node.State().m_bStopClaimed.load(), 0);

    ASSERT_TRUE(ClaimStopRequest(node.board));
    problem.Cancel();
    EXPECT_TRUE(ReleaseStopClaim(node.State(), problem));
    EXPECT_EQ(problem.m_nCommand.load(), CMD_STOP);
    EXPECT_EQ(problem.m_shSelector.load(), ALL_WORKERS);

    // While the claimed stop stands, a pause, a jump or another worker's
    // stop is refused, so the release never meets one posted since; whatever
    // stands in the claim's place but a stop for every worker goes back to
    // run.
    for (const auto& [command, selector] : {std::pair<uint8_t, int16_t>{CMD_PAUSE, ALL_WORKERS},
                                             std::pair<uint8_t, int16_t>{CMD_JUMP, 3}, std::pair<uint8_t, int16_t>{CMD_STOP, 7}}) {
        Post(problem, CMD_RUN, ALL_WORKERS);
        ASSERT_TRUE(ClaimStopRequest(node.board));
        EXPECT_FALSE(problem.SetCommand(command, selector)) << int(command);
        EXPECT_FALSE(problem.RaiseCommand(command, selector)) << int(command);
        EXPECT_EQ(problem.m_shSelector.load(), 3);
        Post(problem, command, selector);
        EXPECT_TRUE(ReleaseStopClaim(node.State(), problem));
        EXPECT_EQ(problem.m_nCommand.load(), CMD_RUN) << int(command);
        EXPECT_EQ(node.State().m_bStopClaimed.load(), 0);
    }
}

// Concurrent claimers hold the stop one at a time: a claim waits while another
// worker's stop is in force and succeeds once that one is released.
TEST(StopClaim, ConcurrentClaimsHoldTheStopOneAtATime)
{
    TSearchProblem problem;
    constexpr int kWorkers = 8;
    std::vector<std::unique_ptr<TWorkerNode>> nodes;
    for (int w = 1; w <= kWorkers; ++w)
        nodes.push_back(std::make_unique<TWorkerNode>(problem, static_cast<int16_t>(w)));
    std::atomic<int> holders{0}, maxHolders{0}, wins{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (auto& node : nodes)
        threads.emplace_back([&, pNode = node.get()] {
            while (!go.load())
                std::this_thread::yield();
            if (!ClaimStopRequest(pNode->board))
                return;
            const int now = holders.fetch_add(1) + 1;
            int seen = maxHolders.load();
            while (now > seen && !maxHolders.compare_exchange_weak(seen, now)) {
            }
            EXPECT_EQ(problem.m_shSelector.load(), pNode->State().m_nWorkerId);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            holders.fetch_sub(1);
            wins.fetch_add(1);
            ReleaseStopClaim(pNode->State(), problem);
        });
    go = true;
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wins.load(), kWorkers);
    EXPECT_EQ(maxHolders.load(), 1);
    EXPECT_EQ(problem.m_nCommand.load(), CMD_RUN);
}

// When the winner settles the node for its siblings (it aborts them), exactly
// one of the racing claimers succeeds.
TEST(StopClaim, ExactlyOneOfRacingSiblingsWins)
{
    for (int round = 0; round < 20; ++round) {
        TSearchProblem problem;
        constexpr int kWorkers = 8;
        std::vector<std::unique_ptr<TWorkerNode>> nodes;
        for (int w = 1; w <= kWorkers; ++w)
            nodes.push_back(std::make_unique<TWorkerNode>(problem, static_cast<int16_t>(w)));
        std::atomic<int> wins{0};
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (auto& node : nodes)
            threads.emplace_back([&, pNode = node.get()] {
                while (!go.load())
                    std::this_thread::yield();
                if (ClaimStopRequest(pNode->board)) {
                    wins.fetch_add(1);
                    for (auto& sibling : nodes)
                        if (sibling.get() != pNode)
                            sibling->State().m_nAbortLevel = 2;
                }
            });
        go = true;
        for (auto& t : threads)
            t.join();
        ASSERT_EQ(wins.load(), 1);
        EXPECT_EQ(problem.m_nCommand.load(), CMD_STOP);
    }
}

TEST(ControlPoll, FollowsTheCommandAddressedToTheThread)
{
    TSearchProblem problem;
    TSolveState state;
    state.m_nWorkerId = 6;
    struct Case {
        uint8_t nCommand;
        int16_t shSelector;
        TControlPoll expected;
    } cases[] = {
        {CMD_RUN, ALL_WORKERS, TControlPoll::Run},  {CMD_STOP, 5, TControlPoll::Run},
        {CMD_JUMP, 5, TControlPoll::Run},           {CMD_PAUSE, 5, TControlPoll::Run},
        {CMD_STOP, 6, TControlPoll::Stop},          {CMD_STOP, ALL_WORKERS, TControlPoll::Stop},
        {CMD_JUMP, 6, TControlPoll::Jump},          {CMD_JUMP, ALL_WORKERS, TControlPoll::Jump},
    };
    for (const Case& c : cases) {
        Post(problem, c.nCommand, c.shSelector);
        EXPECT_EQ(PollSearchControl(problem, state), c.expected) << int(c.nCommand) << " " << c.shSelector;
    }
    Post(problem, CMD_RUN, ALL_WORKERS);
    state.m_nAbortLevel = 2;
    EXPECT_EQ(PollSearchControl(problem, state), TControlPoll::Stop);
}

TEST(ControlPoll, WaitsWhileAPauseApplies)
{
    TSearchProblem problem;
    TSolveState state;
    Post(problem, CMD_PAUSE, ALL_WORKERS);
    const uint64_t start = platform::GetTickCount64();
    std::thread resume([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        problem.SetCommand(CMD_RUN, ALL_WORKERS);
    });
    EXPECT_EQ(PollSearchControl(problem, state), TControlPoll::Run);
    EXPECT_GE(platform::GetTickCount64() - start, 100u);
    resume.join();
}

TEST(Progress, PercentageIsNeverNaN)
{
    EXPECT_EQ(ComputeProgressPercent(0, 0, 0), 0.0f);
    EXPECT_EQ(ComputeProgressPercent(0, 20, 0), 0.0f);
    EXPECT_EQ(ComputeProgressPercent(3, 0, 2), 100.0f);
    EXPECT_EQ(ComputeProgressPercent(3, 20, 0), 100.0f);
    EXPECT_FLOAT_EQ(ComputeProgressPercent(1, 4, 2), 12.5f);
    EXPECT_FLOAT_EQ(ComputeProgressPercent(8, 4, 2), 100.0f);

    TSearchProblem problem; // no first moves or passes known yet
    problem.CountFirstMoveTried();
    EXPECT_EQ(problem.m_nFirstMovesTried.load(), 1u);
    EXPECT_FALSE(std::isnan(problem.m_fProgress.load()));
}

TEST(Progress, CountsOnlyOutsideTheAnalysisModes)
{
    TSearchProblem problem;
    problem.m_byFirstMoves = 10;
    problem.m_nExpectedPasses = 2;
    problem.CountFirstMoveTried();
    EXPECT_FLOAT_EQ(problem.m_fProgress.load(), 5.0f);

    problem.m_bDefenceAnalysis = 1;
    problem.CountFirstMoveTried();
    EXPECT_EQ(problem.m_nFirstMovesTried.load(), 1u);
    problem.m_bDefenceAnalysis = 0;

    problem.m_bPrecalcMode = 1;
    problem.m_bSuppressProgress = 1;
    problem.CountFirstMoveTried();
    EXPECT_EQ(problem.m_nFirstMovesTried.load(), 1u);
    problem.m_bSuppressProgress = 0;
    problem.CountFirstMoveTried();
    EXPECT_EQ(problem.m_nFirstMovesTried.load(), 2u);
    EXPECT_FLOAT_EQ(problem.m_fProgress.load(), 10.0f);
}

TEST(Progress, EachNewHeuristicsKeyAddsOnePass)
{
    TSearchProblem problem;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (uint32_t k = 0; k < 200; ++k)
                problem.AddHeuristicsCombination(k % 50, (k + t) % 3 == 0 ? 1 : 0);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(problem.m_nExpectedPasses.load(), problem.m_TriedHeuristicsKeys.size());
    EXPECT_EQ(problem.m_TriedHeuristicsKeys.size(), 100u);
    problem.AddHeuristicsCombination(0, 0);
    EXPECT_EQ(problem.m_nExpectedPasses.load(), 100u);
}

TEST(DefenceList, MarksAreSetClearedAndKeptWithTheirMoves)
{
    TSearchProblem problem;
    const TMove a = PackMove(52, 36), b = PackMove(51, 35), c = PackMove(12, 4, 12);
    problem.SetMoveMark(a, true);
    problem.SetMoveMark(b, false);
    ASSERT_EQ(problem.GetDefenceList().size(), 2u);

    problem.SetMoveMark(b, true); // a clear mark stays clear
    EXPECT_FALSE(problem.m_MoveMarks[1]);
    EXPECT_FALSE(problem.RemoveMarkedMove(b));
    problem.SetMoveMark(PackMove(52, 36, 0x80, 5), false); // same move, other marks: cleared
    EXPECT_FALSE(problem.m_MoveMarks[0]);
    EXPECT_FALSE(problem.RemoveMarkedMove(a));

    problem.SetMoveMark(c, true);
    EXPECT_FALSE(problem.RemoveMarkedMove(PackMove(12, 4, 16))); // another promotion
    problem.AddDefenceToFront(b); // listed: unchanged
    ASSERT_EQ(problem.GetDefenceList().size(), 3u);
    EXPECT_EQ(problem.GetDefenceList()[0], a);

    const TMove d = PackMove(60, 61);
    problem.AddDefenceToFront(d);
    ASSERT_EQ(problem.GetDefenceList().size(), 4u);
    EXPECT_EQ(problem.GetDefenceList()[0], d);
    EXPECT_TRUE(problem.RemoveMarkedMove(c)); // its mark moved with it
    EXPECT_FALSE(problem.RemoveMarkedMove(d));
    EXPECT_EQ(problem.GetDefenceList().size(), 3u);
}

TEST(ReplyCountRecorder, MarksTheHardestReply)
{
    const TMove r0 = PackMove(60, 59), r1 = PackMove(60, 61), r2 = PackMove(60, 52);
    for (int64_t firstCount : {20, 40}) {
        TSearchProblem problem;
        problem.m_ReplyValues[PackMove(1, 2)] = 7; // from an earlier step
        {
            TReplyCountRecorder recorder(&problem);
            recorder.m_Records = {{r0, firstCount, 10, 0}, {r1, 2, 100, 1}, {r2, 3, 60, 1}, {PackMove(60, 51), 0, 1, 1}};
        }
        ASSERT_EQ(problem.GetDefenceList().size(), 1u);
        EXPECT_EQ(problem.GetDefenceList()[0], firstCount == 20 ? r1 : r0);
        EXPECT_TRUE(problem.m_MoveMarks[0]);
        EXPECT_EQ(problem.m_ReplyValues.size(), 3u); // cleared, zero counts left out
        EXPECT_EQ(problem.m_ReplyValues[r0], static_cast<uint64_t>(firstCount));
    }
}

TEST(ReplyCountRecorder, FirstLateReplyReplacesTheEarlyOnes)
{
    std::vector<TReplyCountRecord> records = {
        {PackMove(1, 2), 50, 5, 0}, {PackMove(1, 3), 60, 5, 1}, {PackMove(1, 4), 40, 5, 0}, {PackMove(1, 5), 45, 5, 0}};
    // Record 2 becomes the best although record 1 counted more; record 3 then beats it.
    EXPECT_EQ(TReplyCountRecorder::ChooseReply(records), 3u);
    records[3].m_nNodes = 30;
    EXPECT_EQ(TReplyCountRecorder::ChooseReply(records), 2u);
}

TEST(ReplyCountRecorder, LeavesAnExistingDefenceAlone)
{
    TSearchProblem problem;
    problem.SetMoveMark(PackMove(8, 16), false);
    problem.m_ReplyValues[PackMove(1, 2)] = 7;
    {
        TReplyCountRecorder recorder(&problem);
        recorder.m_Records = {{PackMove(60, 59), 20, 10, 0}};
    }
    EXPECT_EQ(problem.GetDefenceList().size(), 1u);
    EXPECT_EQ(problem.m_ReplyValues.size(), 1u);
}
