// The sub-search step and the mate by forcing checks: against the oracle on
// the corpus (never a mate the oracle refutes; every mate by checks alone
// found), its register stores, and its answers to the control block.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "search/ShortTestSupport.h"
#include "board/node/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/CommandControl.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ForcingChecks.h"
#include "search/short/ShortSolverSupport.h"
#include "support/BruteForce.h"
#include "support/MateOracle.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

// White mates within n moves playing only checks.
bool MatesByChecksWithin(TChessboard& node, int n)
{
    if (n <= 0)
        return false;
    for (const TMove& m : MovesAcceptedByMaker(node)) {
        TChessboard& child = CopyToChildSlot(node);
        TMove made = m;
        if (!child.MakeWhiteMove(made) || child.m_blackKingChecker == NO_CHECK)
            continue;
        if (!child.CanBlackEscapeCheck())
            return true;
        if (n == 1)
            continue;
        bool all = true;
        bool any = false;
        for (const TMove& reply : MovesAcceptedByMaker(child)) {
            TChessboard& g = CopyToChildSlot(child);
            TMove r = reply;
            const TBlackMoveResult answer = g.MakeBlackMove(r, false);
            if (answer == BLACK_MOVE_REFUSED)
                continue;
            any = true;
            if (answer != BLACK_MOVE_MADE || !MatesByChecksWithin(g, n - 1)) {
                all = false;
                break;
            }
        }
        if (all && any)
            return true;
    }
    return false;
}

// A problem with a temporary register, its root n moves deep and rootPlies
// plies below the start of the search.
struct TProblemRoot {
    std::unique_ptr<TSearchProblem> problem = std::make_unique<TSearchProblem>();
    std::unique_ptr<TSearchRoot> position;

    TProblemRoot(const std::string& fen, int n, int rootPlies)
    {
        position = std::make_unique<TSearchRoot>(fen, 2 * n - 1);
        problem->m_TempRegister = CreateProblemTemporaryRegister(*problem);
        problem->m_TempRegister->SetHashTableSize(1 << 12, false);
        problem->m_wPlies = static_cast<uint16_t>(rootPlies);
        Root().m_pProblem = problem.get();
        Root().m_shPliesAtRoot = static_cast<uint16_t>(rootPlies);
    }
    TChessboard& Root() { return position->Root(); }
    uint32_t Stored() const { return problem->m_TempRegister->GetElementsCount(); }
};

} // namespace

TEST(SubSearchStep, AgreesWithTheOracleOnTheCorpus)
{
    int checkMates = 0, found = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 2 || e.m_nMoves > 3)
            continue;
        TProblemRoot root(e.m_fen, e.m_nMoves, 2 * e.m_nMoves - 1);
        TChessboard& node = root.Root();
        const bool byChecks = MatesByChecksWithin(node, e.m_nMoves);
        const uint8_t answer =
            Unchanged(node, [&] { return SubSearchStep<2>(node, static_cast<uint16_t>(e.m_nMoves)); });
        checkMates += byChecks;
        found += answer;
        if (byChecks) {
            EXPECT_EQ(answer, 1) << e.m_fen << ": a mate by checks alone";
        }
        // The shorter bound: no mate the oracle refutes.
        if (SubSearchStep<2>(node, static_cast<uint16_t>(e.m_nMoves - 1)))
            ADD_FAILURE() << e.m_fen << ": a mate one move shorter than the shortest";
        EXPECT_EQ(root.Stored(), 0u) << "plies at the root of 9 or fewer store nothing";
    }
    EXPECT_GT(checkMates, 5);
    EXPECT_GE(found, checkMates);
}

// Two moves with five plies left: the answer is the mate in two, exactly
// where the corpus's shortest mate takes at most two moves.
TEST(SubSearchStep, TwoMovesOnFivePliesAnswerTheMateInTwo)
{
    int mates = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves > 3)
            continue;
        TProblemRoot root(e.m_fen, 3, 5);
        TChessboard& node = root.Root();
        const uint8_t answer = Unchanged(node, [&] { return SubSearchStep<2>(node, 2); });
        EXPECT_EQ(answer, e.m_nMoves <= 2 ? 1 : 0) << e.m_fen;
        mates += answer;
    }
    EXPECT_GT(mates, 5);
}

TEST(SubSearchStep, StoresProvedMatesOnlyBelowLongRoots)
{
    int stored = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 3)
            continue;
        TProblemRoot shallow(e.m_fen, 3, 9);
        TProblemRoot deep(e.m_fen, 3, 21);
        const uint8_t a = SubSearchStep<2>(shallow.Root(), 3), b = SubSearchStep<2>(deep.Root(), 3);
        ASSERT_EQ(a, b) << e.m_fen;
        EXPECT_EQ(shallow.Stored(), 0u) << e.m_fen;
        if (b) {
            EXPECT_GT(deep.Stored(), 0u) << e.m_fen;
            stored += deep.Stored() > 0;
            TPassMarkerGuard marker(deep.Root());
            const TRegisterDepthWord word = deep.problem->m_TempRegister->GetDepthWord(deep.Root().m_squares);
            EXPECT_TRUE(word == 0 || MateDepth(word) <= 5) << "a mate stored no deeper than proved";
        }
    }
    EXPECT_GT(stored, 3);
}

TEST(SubSearchStep, StopForItsWorkerEndsItAndStoresNothing)
{
    // A mate in three with no shorter mate: the step reaches its loop.
    std::string fen;
    for (const auto& e : short_test::LoadCorpus())
        if (e.m_nMoves == 3) {
            TProblemRoot probe(e.m_fen, 3, 21);
            if (SubSearchStep<2>(probe.Root(), 3)) {
                fen = e.m_fen;
                break;
            }
        }
    ASSERT_FALSE(fen.empty());
    TProblemRoot mine(fen, 3, 21);
    SolveStateOf(mine.Root()).m_nWorkerId = 4;
    mine.problem->Cancel();
    mine.problem->m_shSelector.store(4);
    EXPECT_EQ(SubSearchStep<2>(mine.Root(), 3), 0);
    EXPECT_EQ(mine.Stored(), 0u);

    TProblemRoot other(fen, 3, 21);
    SolveStateOf(other.Root()).m_nWorkerId = 4;
    other.problem->Cancel();
    other.problem->m_shSelector.store(7);
    EXPECT_EQ(SubSearchStep<2>(other.Root(), 3), 1) << "a stop for another worker";

    TProblemRoot cancelled(fen, 3, 21);
    SolveStateOf(cancelled.Root()).m_nAbortLevel.Set(2);
    EXPECT_EQ(SubSearchStep<2>(cancelled.Root(), 3), 0);
    EXPECT_EQ(cancelled.Stored(), 0u);
}

namespace {

// Posts, at every node eleven plies deep that reports its progress, a jump to
// the next move of the node above it.
void PostJumpAtElevenPlies(TChessboard* node, uint64_t)
{
    if (!node || node->m_shPliesLeft != 11 || !node->m_pProblem)
        return;
    TSearchProblem& problem = *node->m_pProblem;
    problem.LockSpin();
    if (problem.m_nCommand.load() == CMD_RUN) {
        problem.m_wSavedCommand = CMD_RUN;
        problem.m_shSavedSelector = ALL_WORKERS;
        problem.m_shSelector.store(ALL_WORKERS);
        problem.m_wJumpLevel = 12;
        problem.m_byJumpManner = 0;
        problem.m_nCommand.store(CMD_JUMP);
    }
    problem.UnlockSpin();
}

} // namespace

// Two knights cannot force mate.  A jump posted under every
// reply answers each of them as done, and the step answers the move; the
// jump is withdrawn before the node ends, but what it skipped is no proof,
// so the node's position is not stored as mated, and a caller that keeps
// the step's mates for later sees the jump by its watch, not by the command.
TEST(SubSearchStep, AMateMadeOfJumpedRepliesIsNotStored)
{
    TProblemRoot root("k7/2K5/8/8/3N4/8/8/6N1 w - - 0 1", 7, 21);
    TChessboard& node = root.Root();
    TSolveState& st = SolveStateOf(node);
    TMove knight = MoveOf("g1f3");
    st.m_nMoveSource = 1;
    st.m_nPendingMoveCount = 1;
    st.m_pPendingMoves = &knight;
    const TJumpWatch watch(node);
    SetProgressCallback(PostJumpAtElevenPlies);
    const uint8_t answer = SubSearchStep<2>(node, 6);
    SetProgressCallback(nullptr);
    EXPECT_EQ(answer, 1) << "every reply was jumped over";
    EXPECT_EQ(root.problem->m_nCommand.load(), CMD_RUN) << "the jump was withdrawn";
    EXPECT_EQ(MateDepth(root.problem->m_TempRegister->GetDepthWord(node.m_squares)), 0);
    EXPECT_TRUE(watch.SawJump());
}

// A mate the step proves passes a caller's jump watch.
TEST(SubSearchStep, AProvedMatePassesTheJumpWatch)
{
    TProblemRoot root("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 3, 21);
    TChessboard& node = root.Root();
    const TJumpWatch watch(node);
    ASSERT_EQ(SubSearchStep<2>(node, 2), 1);
    EXPECT_FALSE(watch.SawJump());
}

// A queen and bishop mate in five: asked for three or four moves, the step
// neither answers a mate nor stores one, though its second chance, which
// searches a reply's whole plies, finds the longer mate.
TEST(SubSearchStep, TheSecondChanceProvesNothingBeyondTheStepsMoves)
{
    for (const char* fen : {"8/8/8/8/2K4Q/4k2q/6B1/8 w - - 0 1", "8/8/8/8/8/k7/7q/K5BQ w - - 0 1"}) {
        for (int n : {3, 4}) {
            TProblemRoot root(fen, 6, 15);
            TChessboard& node = root.Root();
            const bool oracle = OracleMatesWithin(node, n);
            node.m_specialHeuristics = SH_FINDFORCEDMATE;
            node.m_heurParams = ComputeHeurParams(node);
            const uint8_t answer = SubSearchStep<2>(node, static_cast<uint16_t>(n));
            if (!oracle) {
                EXPECT_EQ(answer, 0) << fen << " in " << n;
                EXPECT_NE(short_solvers::LookUpResult(node, static_cast<uint16_t>(2 * n - 1)), 1) << fen << " in " << n;
            } else {
                EXPECT_EQ(answer, 1) << fen << " in " << n;
            }
        }
    }
}

TEST(SubSearchStep, PassBitsStoreTheMarkedPositionAndLeaveTheBoardClean)
{
    // White mates in one whatever Black does; Black may pass.
    TProblemRoot root("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 2, 21);
    root.problem->m_TempRegister->m_bKeepShortResults.store(1);
    TChessboard& node = root.Root();
    node.m_moveFlags = 1;
    node.m_shPliesLeft = 5; // n = 3, so that the loop proves the mate itself
    const TChessboard before = node;
    ASSERT_EQ(SubSearchStep<2>(node, 3), 1);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof node), 0);
    EXPECT_GT(root.Stored(), 0u);
    {
        TPassMarkerGuard marker(node);
        EXPECT_NE(root.problem->m_TempRegister->GetDepthWord(node.m_squares), 0u) << "stored with the marker";
    }
    EXPECT_EQ(root.problem->m_TempRegister->GetDepthWord(node.m_squares), 0u) << "not without it";
}

TEST(ForcingChecks, FindsOnlyRealMates)
{
    int found = 0, byChecks = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves > 3)
            continue;
        // At least three plies: one ply is never enough for the chain.
        const int n = e.m_nMoves == 1 ? 2 : e.m_nMoves;
        TSearchRoot position(e.m_fen, 2 * n - 1);
        TChessboard& node = position.Root();
        const bool forced = Unchanged(node, [&] { return FindMateByForcingChecks(node, 255); });
        found += forced;
        if (forced) {
            EXPECT_TRUE(OracleMatesWithin(node, n)) << e.m_fen;
        }
        if (e.m_nMoves == 1 && MatesByChecksWithin(node, 1)) {
            ++byChecks;
            EXPECT_TRUE(forced) << e.m_fen << ": a mate in one by check";
        }
    }
    EXPECT_GT(byChecks, 2);
    EXPECT_GE(found, byChecks);
    // One ply left: false without a look at the moves.
    TSearchRoot one("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 1);
    EXPECT_FALSE(FindMateByForcingChecks(one.Root(), 255));
    TSearchRoot three("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    EXPECT_TRUE(FindMateByForcingChecks(three.Root(), 255));
    // A check that the king answers by taking the rook is not followed.
    TSearchRoot taken("7k/8/8/6K1/8/8/8/6R1 w - - 0 1", 3);
    EXPECT_FALSE(FindMateByForcingChecks(taken.Root(), 255));
}

TEST(ForcingChecks, SingleDefenceCounts)
{
    TMove reply = {};
    // Not in check and two flight squares (f8, h8): 0 at once.
    TSearchRoot free("6k1/8/6K1/8/8/8/8/R7 b - - 0 1", 4);
    EXPECT_EQ(CanBlackAvoidMateInOne(free.Root(), &reply, 255), 0);
    // With an excluded square two flights are tolerated, and moves to it are
    // left out: Kf8 is the only reply.
    EXPECT_EQ(CanBlackAvoidMateInOne(free.Root(), &reply, SquareOf("h8")), 1);
    EXPECT_EQ(reply.m_to, SquareOf("f8"));
    // Mated: 2.
    TSearchRoot mated("R5k1/8/6K1/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_EQ(CanBlackAvoidMateInOne(mated.Root(), &reply, 255), 2);
    // Every interposition met by a mate in one: 2.
    TSearchRoot none("R5k1/1r6/6K1/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_EQ(CanBlackAvoidMateInOne(none.Root(), &reply, 255), 2);
    // Nb8 is met by Rxb8 mate, Nf8 is not: the single defence.
    TSearchRoot single("R5k1/3n4/6K1/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_EQ(CanBlackAvoidMateInOne(single.Root(), &reply, 255), 1);
    EXPECT_EQ(reply.m_from, SquareOf("d7"));
    EXPECT_EQ(reply.m_to, SquareOf("f8"));
}

TEST(SubSearchStepLong, FindsTheMatesByChecksOfTheMatesInFour)
{
    int byChecks = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 4)
            continue;
        TProblemRoot root(e.m_fen, 4, 21);
        TChessboard& node = root.Root();
        const uint8_t answer = SubSearchStep<2>(node, 4);
        if (answer) {
            EXPECT_TRUE(OracleMatesWithin(node, 4)) << e.m_fen;
        }
        if (MatesByChecksWithin(node, 4)) {
            ++byChecks;
            EXPECT_EQ(answer, 1) << e.m_fen << ": a mate by checks alone";
        }
        EXPECT_EQ(SubSearchStep<2>(node, 3), 0) << e.m_fen << ": no mate shorter than the shortest";
    }
    EXPECT_GT(byChecks, 0);
}

namespace {

// A mate in three from the corpus that the step proves in its own loop.
std::string LoopingMateInThree()
{
    for (const auto& e : short_test::LoadCorpus())
        if (e.m_nMoves == 3) {
            TProblemRoot probe(e.m_fen, 3, 21);
            if (SubSearchStep<2>(probe.Root(), 3))
                return e.m_fen;
        }
    return {};
}

} // namespace

TEST(SubSearchControl, PauseSleepsUntilResumedOrStopped)
{
    const std::string fen = LoopingMateInThree();
    ASSERT_FALSE(fen.empty());
    for (bool resume : {true, false}) {
        TProblemRoot root(fen, 3, 21);
        ASSERT_TRUE(root.problem->SetCommand(CMD_PAUSE, ALL_WORKERS));
        std::atomic<int> result{-1};
        std::thread worker([&] { result.store(SubSearchStep<2>(root.Root(), 3)); });
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(result.load(), -1) << "paused";
        if (resume)
            root.problem->SetCommand(CMD_RUN, ALL_WORKERS);
        else
            root.problem->Cancel();
        worker.join();
        EXPECT_EQ(result.load(), resume ? 1 : 0);
        if (!resume) {
            TPassMarkerGuard marker(root.Root());
            EXPECT_EQ(MateDepth(root.problem->m_TempRegister->GetDepthWord(root.Root().m_squares)), 0)
                << "a stopped step stores no mate";
        }
    }
}
