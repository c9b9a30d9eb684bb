// The main mate search under the solving commands (stop, pause, jump), at
// repetitions, and what it leaves in the temporary register.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "board/node/SpecialHeuristics.h"
#include "platform/Ticks.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/main/MainMateSearch.h"
#include "search/runtime/FoundMovesBuffer.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolverSupport.h"
#include "board/movegen/SideMoves.h"
#include "board/node/NodeStack.h"
#include "support/TestMoves.h"
#include "board/movegen/LegalMoveFilters.h"
#include "board/makers/HeurParams.h"

namespace {

// A mate in three of the corpus (key Nd5-f6), searched with more plies at
// the root than the node has, so that results may be stored.
const char* const kMateInThree = "1K3RQ1/ppn3p1/r3N1pq/2pN4/2b1kPB1/b5r1/8/2BR4 w - - 0 1";

struct MainSearchControl : ::testing::Test {
    TSearchProblem problem;
    std::unique_ptr<TSearchRoot> position;

    void Start(const std::string& fen, int plies, int pliesAtRoot, uint8_t pass)
    {
        position = std::make_unique<TSearchRoot>(fen, plies);
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_TempRegister->SetHashTableSize(1 << 12, false);
        problem.m_TempRegister->m_nMaxElements.store(1u << 30); // room for every store
        problem.m_wPlies = static_cast<uint16_t>(pliesAtRoot);
        TChessboard& root = Node();
        root.m_pProblem = &problem;
        root.m_shPliesAtRoot = static_cast<uint16_t>(pliesAtRoot);
        root.m_passState = pass;
    }
    TChessboard& Node() { return position->Root(); }
    void Command(uint8_t command, int16_t selector)
    {
        problem.m_shSelector.store(selector);
        problem.m_nCommand.store(command);
    }
    uint32_t Stored() { return problem.m_TempRegister->GetElementsCount() + problem.m_TempRegister->GetSecondaryCount(); }
    TRegisterLookupResult LookUp(TChessboard& b)
    {
        return problem.m_TempRegister->LookUp(b.m_shPliesLeft, b.m_squares, b.m_specialHeuristics, b.m_heurParams);
    }
};

} // namespace

// A mate the register knows for a reply's position answers the reply only
// within the plies the reply has: after the key of a mate in four every
// reply is mated in three, which answers nothing in a search of three moves.
TEST_F(MainSearchControl, ARepliesRegisterMateCountsOnlyWithinItsPlies)
{
    const char* const kMateInFour = "1B2n3/8/2R5/5p2/3kp1n1/4p3/B3K3/8 w - - 0 1"; // key Ba2-e6
    Start(kMateInFour, 5, 11, 2);
    TSearchRoot seed(kMateInFour, 7);
    seed.Root().m_pProblem = &problem;
    seed.Root().m_shPliesAtRoot = 11;
    TChessboard* keyed = test_support::PlayMove(seed.Root(), "a2e6");
    ASSERT_NE(keyed, nullptr);
    TMove replies[MOVE_LIST_SIZE];
    const uint8_t n = FilterLegalBlackMoves(*keyed, replies, GenerateBlackMovesBySquare(*keyed, replies));
    ASSERT_GT(n, 0);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard& after = CopyToChildSlot(*keyed);
        TMove reply = replies[i];
        ASSERT_EQ(after.MakeBlackMove(reply, false), BLACK_MOVE_MADE);
        ASSERT_TRUE(short_solvers::StoreResult(after, 5, true));
    }
    EXPECT_EQ(FindMate(Node(), 1), SR_NO_MATE);
}

TEST_F(MainSearchControl, MateIsStoredAndFoundAgainInTheRegister)
{
    Start(kMateInThree, 5, 11, 2);
    EXPECT_EQ(FindMate(Node(), 1), SR_MATE);
    EXPECT_EQ(LookUp(Node()), REGISTER_MATE);
    // The second search is answered at the entry, before any node is counted.
    const uint64_t nodes = problem.m_nProgressNodes.load();
    EXPECT_EQ(FindMate(Node(), 1), SR_MATE);
    EXPECT_EQ(problem.m_nProgressNodes.load(), nodes);
    // Without the look-up at the entry it searches again.
    EXPECT_EQ(FindMate(Node(), 0), SR_MATE);
}

TEST_F(MainSearchControl, NothingIsStoredBelowRootsOfTenPlies)
{
    Start(kMateInThree, 5, 9, 2);
    EXPECT_EQ(FindMate(Node(), 1), SR_MATE);
    EXPECT_EQ(Stored(), 0u);
}

// A stop for this worker (or all) abandons the node: 0, nothing stored, and
// the Black step after the key never claims that every reply is mated.
TEST_F(MainSearchControl, StopEndsTheSearchWithoutResultOrStore)
{
    for (int16_t selector : {ALL_WORKERS, int16_t{0}}) {
        Start(kMateInThree, 5, 11, 2);
        Command(CMD_STOP, selector);
        EXPECT_EQ(FindMate(Node(), 1), SR_NO_MATE);
        TChessboard* child = test_support::PlayMove(Node(), "d5f6");
        ASSERT_TRUE(child);
        EXPECT_EQ(FindMateForAllReplies<TPlainSearch>(*child), SR_NO_MATE);
        EXPECT_EQ(Stored(), 0u);
    }
    // A stop for another worker is not this search's.
    Start(kMateInThree, 5, 11, 2);
    Command(CMD_STOP, 7);
    EXPECT_EQ(FindMate(Node(), 1), SR_MATE);
}

// A jump aimed one ply above a White node makes it answer 1 (its Black node
// above counts the reply as done); two or more plies above, 0.  Nothing is
// stored either way.
TEST_F(MainSearchControl, JumpAboveTheNodeAnswersByDistance)
{
    struct TCase {
        int levelAbove;
        TSearchResult expected;
    } cases[] = {{1, SR_MATE}, {2, SR_NO_MATE}, {3, SR_NO_MATE}};
    for (const TCase& c : cases) {
        Start("8/8/8/8/8/8/k1K5/8 w - - 0 1", 5, 11, 2); // no mate at all
        problem.m_wJumpLevel = static_cast<uint16_t>(Node().m_shPliesLeft + c.levelAbove);
        Command(CMD_JUMP, ALL_WORKERS);
        EXPECT_EQ(FindMate(Node(), 1), c.expected) << c.levelAbove;
        EXPECT_EQ(Stored(), 0u);
    }
}

// Once a jump has skipped a line, a result may rest on a move nobody
// searched: the search still answers, but stores nothing.
TEST_F(MainSearchControl, NothingIsStoredAfterALineWasSkipped)
{
    Start(kMateInThree, 5, 11, 2);
    problem.m_bLineSkipped.store(1);
    EXPECT_EQ(FindMate(Node(), 1), SR_MATE);
    EXPECT_EQ(Stored(), 0u);
}

// A jump acting at the node is consumed: the saved command comes back and
// the search goes on to its answer.
TEST_F(MainSearchControl, JumpAtTheNodeIsConsumed)
{
    Start(kMateInThree, 5, 11, 2);
    problem.m_wJumpLevel = 5;
    problem.m_byJumpManner = 2;
    problem.m_byJumpCount = 1;
    problem.m_wSavedCommand = CMD_RUN;
    problem.m_shSavedSelector = ALL_WORKERS;
    Command(CMD_JUMP, ALL_WORKERS);
    EXPECT_EQ(FindMate(Node(), 1), SR_MATE);
    EXPECT_EQ(problem.m_nCommand.load(), CMD_RUN);
}

// A pause for every worker holds the search until it is lifted; a pause for
// another worker does not.
TEST_F(MainSearchControl, PauseHoldsTheSearchUntilLifted)
{
    Start(kMateInThree, 5, 11, 2);
    Command(CMD_PAUSE, ALL_WORKERS);
    std::atomic<TSearchResult> result{-100};
    const uint64_t start = platform::GetTickCount64();
    std::thread search([&] { result.store(FindMate(Node(), 1)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(result.load(), -100) << "the search ran on during the pause";
    problem.SetCommand(CMD_RUN, ALL_WORKERS);
    search.join();
    EXPECT_EQ(result.load(), SR_MATE);
    EXPECT_GE(platform::GetTickCount64() - start, 300u);

    Start(kMateInThree, 5, 11, 2);
    Command(CMD_PAUSE, 3);
    EXPECT_EQ(FindMate(Node(), 1), SR_MATE);
}

// A stop posted from another thread while the search runs ends it with 0
// and no store.
TEST_F(MainSearchControl, StopFromAnotherThreadEndsTheSearch)
{
    Start("r1b1k2r/pp3ppp/8/8/8/8/PPP2PPP/R3K2R w - - 0 1", 9, 11, 2); // long to search
    std::atomic<TSearchResult> result{-100};
    std::thread search([&] { result.store(FindMate(Node(), 1)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    problem.Cancel();
    search.join();
    EXPECT_EQ(result.load(), SR_NO_MATE);
    const uint32_t stored = Stored();
    EXPECT_EQ(FindMate(Node(), 1), SR_NO_MATE);
    EXPECT_EQ(Stored(), stored) << "nothing is stored while the stop is in force";
}

namespace {

// The line 1.Nc3 Nc6 2.Nb1 Nb8 from the start node: at the node reached,
// 3.Nc3 repeats the position after 1.Nc3.
TChessboard& PlayKnightShuffle(TChessboard& root)
{
    TChessboard* node = &root;
    for (const char* text : {"b1c3", "b8c6", "c3b1", "c6b8"}) {
        TChessboard* child = test_support::PlayMove(*node, text);
        EXPECT_TRUE(child) << text;
        node = child;
    }
    return *node;
}

} // namespace

// The end-of-node results and stores for a node without mate whose search
// meets a repetition: the quick passes answer -3 and store under the
// heuristics when there are some (an empty mask keys nothing: exact searches
// would read it); the final pass (at 13 plies or fewer) searches the repeated
// move like any other and stores a plain no-mate.
TEST_F(MainSearchControl, RepetitionAndEndOfNodeStoreTable)
{
    // No black queen: the heuristic changes nothing in the search.
    constexpr uint32_t kMask = SH_DONTLETBLACKQUEENCHECKTWICE;
    struct TCase {
        uint8_t pass;
        uint32_t mask;
        TSearchResult expected;
        bool bMainTable;
        bool bHeuristics;
    } cases[] = {
        {1, kMask, SR_DEPTH_PROBLEM, false, true},
        {0, kMask, SR_DEPTH_PROBLEM, false, true},
        {1, 0, SR_DEPTH_PROBLEM, false, false},
        {2, 0, SR_NO_MATE, true, false},
    };
    for (const TCase& c : cases) {
        Start("1n2k3/r7/8/8/8/8/R7/1N2K3 w - - 0 1", 11, 11, c.pass); // no mate in 4 from the node
        Node().m_specialHeuristics = c.mask;
        Node().m_heurParams = ComputeHeurParams(Node());
        TChessboard& node = PlayKnightShuffle(Node());
        ASSERT_EQ(node.m_shPliesLeft, 7);
        TSolveState& st = SolveStateOf(node);
        st.m_NeededDepth[8] = 0;
        const std::string where = "pass " + std::to_string(c.pass) + " mask " + std::to_string(c.mask);
        EXPECT_EQ(FindMate(node, 1), c.expected) << where;
        if (c.expected == SR_DEPTH_PROBLEM) {
            EXPECT_EQ(st.m_NeededDepth[8], 10) << "the repeated position had 10 plies left";
        }
        const TRegisterDepthWord word = problem.m_TempRegister->GetDepthWord(node.m_squares);
        EXPECT_EQ(word != 0, c.bMainTable) << where;
        EXPECT_EQ(LookUp(node) == REGISTER_NO_MATE_UNDER_HEURISTICS, c.bHeuristics) << where;
        EXPECT_EQ(problem.m_TempRegister->GetSecondaryCount() != 0, c.bHeuristics) << where;
        if (c.bMainTable) {
            EXPECT_EQ(LookUp(node), REGISTER_NO_MATE);
        }
    }
}

// The needed depth at a Black node's ply is not reset between its replies:
// one that an earlier reply's search raised above the node (a repetition of
// a position ten plies up, which that reply was mated without) turns the
// escape of a later reply into "needs more depth", passed on upwards, where a
// fresh ply answers a plain escape.
//
// The need goes up in the slot above the node, which the parent reads right
// after the answer, and it overwrites what that slot held: a larger need
// left there by another node of the same ply is no business of this parent,
// which keeps its own earlier moves' needs in its own slot.
//
// The root has more plies than the thread's no-mate memo serves, so that the
// replies are searched in every run, not answered by a no-mate that an
// earlier run of this thread proved.
TEST_F(MainSearchControl, ABlackNodeKeepsItsPlysNeededDepthAcrossReplies)
{
    struct TCase {
        int16_t left;   // left at the node's ply by an earlier reply
        int16_t above;  // left in the slot above by another node
        TSearchResult answer;
        int16_t passed; // the slot above afterwards
    } const cases[] = {
        {10, 0, SR_DEPTH_PROBLEM, 10},
        {10, 14, SR_DEPTH_PROBLEM, 10},
        {0, 0, SR_NO_MATE, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << c.left << ", above " << c.above);
        Start("8/8/8/3k4/8/8/8/Q3K3 w - - 0 1", 9, 11, 2); // no mate in four
        TChessboard* pNode = test_support::PlayMove(Node(), "a1a2");
        ASSERT_NE(pNode, nullptr);
        TSolveState& st = SolveStateOf(*pNode);
        st.m_NeededDepth[8] = c.left;
        st.m_NeededDepth[9] = c.above;
        EXPECT_EQ(FindMateForAllReplies<TPlainSearch>(*pNode), c.answer);
        EXPECT_EQ(st.m_NeededDepth[9], c.passed);
    }
}

// A reply that returns to the root's position ends the reply ordering
// unsettled, needing the root's plies; the node hands that need up in the
// slot above, in place of what another node left there.
TEST_F(MainSearchControl, AnOrderingEndedByARepetitionPassesItsNeedUp)
{
    for (const int16_t above : {int16_t{0}, int16_t{16}}) {
        SCOPED_TRACE(above);
        Start("6k1/R7/5K2/8/1B6/8/8/8 w - - 0 1", 11, 11, PASS_HEURISTICS);
        // Black's only reply, Kh8-g8, repeats the root.
        TChessboard* pNode = test_support::PlayLine(Node(), {"b4a3", "g8h8", "a3b4"});
        ASSERT_NE(pNode, nullptr);
        TSolveState& st = SolveStateOf(*pNode);
        st.m_NeededDepth[8] = 0;
        st.m_NeededDepth[9] = above;
        EXPECT_EQ(FindMateForAllReplies<TPlainSearch>(*pNode), SR_DEPTH_PROBLEM);
        EXPECT_EQ(st.m_NeededDepth[8], 11);
        EXPECT_EQ(st.m_NeededDepth[9], 11);
    }
}

// The final pass with a heuristic in the mask: nothing restricted gives a
// plain no-mate; a restricted candidate list (the key-figure generation)
// gives -1, stored under the heuristics only.
TEST_F(MainSearchControl, HeuristicMaskInTheFinalPass)
{
    struct TCase {
        uint32_t mask;
        TSearchResult expected;
        bool bMainTable;
    } cases[] = {{SH_AREKINGSNEAR, SR_NO_MATE, true}, {SH_KEYWHITEFIGURE, SR_DOUBTFUL, false}};
    for (const TCase& c : cases) {
        Start("8/8/8/3k4/8/8/2K5/8 w - - 0 1", 5, 11, 2);
        Node().m_specialHeuristics = c.mask;
        Node().m_heurParams = ComputeHeurParams(Node());
        EXPECT_EQ(FindMate(Node(), 1), c.expected);
        EXPECT_EQ(problem.m_TempRegister->GetDepthWord(Node().m_squares) != 0, c.bMainTable);
        EXPECT_EQ(LookUp(Node()), c.bMainTable ? REGISTER_NO_MATE : REGISTER_NO_MATE_UNDER_HEURISTICS);
    }
}

// Under the key-figure heuristic, with the figure (the rook on h4) on its
// line behind a black man, the node tries only the checks that force the
// man back: none here, so the mate in five is not searched and the node is
// doubtful.  Without the figure the ordinary candidates find it.
TEST_F(MainSearchControl, KeyFigureOnItsLineTriesOnlyItsForcingChecks)
{
    struct TCase {
        uint8_t sqKey;
        TSearchResult expected;
    } const cases[] = {{31, SR_DOUBTFUL}, {255, SR_MATE}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.sqKey);
        Start("5K1k/7b/3P2p1/8/7R/5n2/8/8 w - - 0 1", 9, 11, PASS_HEURISTICS);
        TKeyFigureRecord& key = SolveStateOf(Node()).m_keyFigure;
        key.m_sqKey = c.sqKey;
        key.m_bRook = 1;
        Node().m_specialHeuristics = SH_KEYWHITEFIGURE;
        Node().m_heurParams = ComputeHeurParams(Node());
        EXPECT_EQ(FindMate(Node(), 1), c.expected);
    }
}

// A watched first move posts a stop for its worker at the first deep node,
// and the search ends without a result; another worker's stop in force is
// waited for only a bounded time, never endlessly: that stop stands until
// the next root solve, which cannot come while this worker waits, so a post
// retried until it is taken would hang the solve here.
TEST_F(MainSearchControl, WatchedFirstMoveStopsItsWorker)
{
    Start(kMateInThree, 9, 11, 2);
    TSolveState& st = SolveStateOf(Node());
    st.m_moveRootTried = test_support::MoveOf("d5f6");
    problem.m_WatchedFirstMoves = {st.m_moveRootTried};
    EXPECT_EQ(FindMate(Node(), 1), SR_NO_MATE);
    EXPECT_TRUE(st.m_bStopClaimed.load());
    EXPECT_EQ(problem.m_nCommand.load(), CMD_STOP);
    EXPECT_EQ(Stored(), 0u);

    Start("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 9, 11, 2);
    SolveStateOf(Node()).m_moveRootTried = test_support::MoveOf("a1a8");
    problem.m_WatchedFirstMoves = {SolveStateOf(Node()).m_moveRootTried};
    SolveStateOf(Node()).m_bStopClaimed.store(0);
    Command(CMD_STOP, 5);
    EXPECT_EQ(FindMate(Node(), 1), SR_MATE);
    EXPECT_FALSE(SolveStateOf(Node()).m_bStopClaimed.load());
}

// A first move already published as a key stops its worker the same way;
// one only reserved in the buffer does not.
TEST_F(MainSearchControl, FirstMoveFoundAlreadyStopsItsWorker)
{
    for (const bool bPublished : {false, true}) {
        SCOPED_TRACE(bPublished);
        Start(kMateInThree, 9, 11, 2);
        TSolveState& st = SolveStateOf(Node());
        st.m_moveRootTried = test_support::MoveOf("d5f6");
        TFoundMovesBuffer found;
        found.m_nWritten.store(2);
        found.m_Moves[0].store(test_support::MoveOf("a1a2").AsWord());
        found.m_Moves[1].store(st.m_moveRootTried.AsWord());
        found.m_nPublished.store(bPublished ? 2 : 1);
        problem.m_pFoundMovesBuffer = &found;
        EXPECT_EQ(FindMate(Node(), 1), bPublished ? SR_NO_MATE : SR_MATE);
        EXPECT_EQ(st.m_bStopClaimed.load() != 0, bPublished);
        problem.m_pFoundMovesBuffer = nullptr;
    }
}

// A multithreading level answers "needs more depth" as the node searched
// alone does, and leaves the same need in the node's own slot, one above its
// plies: its workers hand over that slot of their boards, where a repetition
// among the node's moves puts it.  Also when an earlier reply of the Black
// node above left a larger need there (a repetition of the root): the
// workers start from it.  A need lost on the way would let a node between
// the two depths store a no-mate that rests on the cut repetition.  In the
// pass with heuristics at 13 plies, and in the pass without them at 15: there
// a repetition decides a move only above 13 plies.
TEST_F(MainSearchControl, ALevelLeavesTheNeededDepthTheNodeAloneLeaves)
{
    struct TCase {
        uint8_t pass;
        int plies; // at the root; the node has four fewer
    } cases[] = {{PASS_HEURISTICS, 17}, {PASS_FINAL, 19}};
    for (const TCase& c : cases) {
        const int r = c.plies - 4;
        for (const int16_t earlier : {int16_t{0}, static_cast<int16_t>(c.plies)}) {
            int16_t need[2] = {};
            for (const uint8_t levels : {uint8_t{1}, uint8_t{3}}) {
                Start("8/8/8/8/8/p6k/P7/2K5 w - - 0 1", c.plies, c.plies, c.pass); // a blocked pawn each: no mate
                problem.m_byLevels = levels; // 3: White's third move opens a level
                SolveStateOf(Node()).m_nLevelThreads = 4;
                // 1.Kd1 Kh4 2.Kc1 Kh3: at the node, 3.Kd1 repeats the position after 1.Kd1.
                TChessboard* node = &Node();
                for (const char* text : {"c1d1", "h3h4", "d1c1", "h4h3"}) {
                    node = test_support::PlayMove(*node, text);
                    ASSERT_TRUE(node) << text;
                }
                ASSERT_EQ(node->m_shPliesLeft, r);
                TSolveState& st = SolveStateOf(*node);
                st.m_NeededDepth[r + 1] = earlier;
                EXPECT_EQ(FindMate(*node, 1), SR_DEPTH_PROBLEM) << int{levels};
                need[levels == 3] = st.m_NeededDepth[r + 1];
                // The level did open: its driver left the need at the node's
                // plies, where the node alone leaves its children's.
                if (levels == 3)
                    EXPECT_EQ(st.m_NeededDepth[r], need[1]);
                else
                    EXPECT_NE(st.m_NeededDepth[r], need[0]);
            }
            const std::string where = "pass " + std::to_string(c.pass) + ", earlier need " + std::to_string(earlier);
            // The position after 1.Kd1 had one ply fewer than the root.
            EXPECT_EQ(need[0], earlier ? earlier : c.plies - 1) << where;
            EXPECT_EQ(need[1], need[0]) << where;
        }
    }
}
