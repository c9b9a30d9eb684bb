// Where the best-defence analysis may not take a cheaper reading of its
// verdict: each case shows the answer a cheaper reading would give, against
// the exhaustive oracle.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "SolvingFixtures.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "solving/PositionAnalysis.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchEntries.h"
#include "search/short/ShortSolvers.h"
#include "solving/DefenceChoice.h"
#include "solving/DefenceNodeSearch.h"
#include "solving/SolvingCommands.h"
#include "support/MateOracle.h"

using namespace solving_test;
using namespace test_support;

// After every reply to every White move of the corpus' short mates, the
// mate in two of the short tests (the two-move search, on a copy cut to
// three plies where more are left) answers as the oracle does; and the
// length the short tests give a reply is the oracle's shortest mate after
// it whenever they find one shorter than the plies left.
TEST(DefenceVerdictFaults, TheShortTestsMateInTwoAnswersAsTheOracle)
{
    size_t asked = 0, mates = 0;
    ForEveryWhiteFirstMove(40, 3, 5, [&](TChessProblem&, TChessboard& start, const TMove& key, int,
                                         const std::string& what) {
        TChessboard* after = Play(start, key, true);
        TMove replies[MOVE_LIST_SIZE];
        const int nReplies = after->GenerateBlackMoves(replies);
        for (int j = 0; j < nReplies; ++j) {
            const std::string line = what + " " + MoveToCoordinates(replies[j]);
            after = Play(start, key, true);
            TChessboard* child = Play(*after, replies[j], false);
            if (!child || child->m_shPliesLeft < 3)
                continue;
            const int c = child->m_shPliesLeft;
            const bool bOracle = OracleMatesWithin(*child, 2);
            after = Play(start, key, true);
            child = Play(*after, replies[j], false);
            EXPECT_EQ(FindMateInTwoCapped(*child), bOracle) << line;
            ++asked;
            mates += bOracle ? 1 : 0;
            after = Play(start, key, true);
            const uint16_t d = MatePliesByShortTests(*after, replies[j]);
            if (d < c) {
                after = Play(start, key, true);
                child = Play(*after, replies[j], false);
                EXPECT_EQ(OracleShortestMate(*child, (c + 1) / 2), (d + 1) / 2) << line << " d=" << d;
            }
        }
    });
    EXPECT_GT(asked, 500u);
    EXPECT_GT(mates, 50u);
}

namespace {

// Posts, in every line of a best-defence search, the jump a user gives to
// skip the line: the White nodes at nine plies, where the search reports
// its progress, answer at once, as if they mated.
std::atomic<TChessProblem*> g_pJumpingProblem{nullptr};
std::atomic<int> g_nJumpsPosted{0};

void JumpInEveryLine(TChessboard* node, uint64_t)
{
    TChessProblem* const pProblem = g_pJumpingProblem.load();
    if (!pProblem || !node || node->m_shPliesLeft != 9 || pProblem->m_nCommand.load() == CMD_JUMP)
        return;
    g_nJumpsPosted.fetch_add(1);
    PostLineJump(*pProblem, 10);
}

// Runs `run` on the position after the rook move that Black survives, with
// a jump posted in every line of its searches when bJump.
template <typename TRun>
void OnTheRookDefence(bool bJump, TRun&& run)
{
    TRookDefence rook;
    TChessProblem& problem = rook.problem;
    TChessboard* after = rook.After();
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->m_shPliesLeft, 14);
    g_nJumpsPosted.store(0);
    g_pJumpingProblem.store(bJump ? &problem : nullptr);
    SetProgressCallback(bJump ? &JumpInEveryLine : nullptr);
    run(problem, *after);
    SetProgressCallback(nullptr);
    g_pJumpingProblem.store(nullptr);
    EXPECT_EQ(g_nJumpsPosted.load() > 0, bJump);
    // Every jump was consumed: the command is back to running, as after no
    // stop at all.
    EXPECT_EQ(problem.m_nCommand.load(), CMD_RUN);
    after = rook.After();
    EXPECT_NE(problem.m_Register->FindDepth(14, after->m_squares, nullptr), REGISTER_NO_MATE)
        << "kept as mated though Black holds";
}

} // namespace

// A search whose lines a jump skipped answers those lines as mated, so the
// whole node looks mated where the undisturbed search finds Black's
// defence.  With the command back to running once the jumps are consumed,
// such a run still proves nothing: the node's search claims no mate, the
// analysis ends as stopped, and nothing of it, least of all "mated", is
// kept in the register.
TEST(DefenceVerdictFaults, ARunAJumpTouchedStoresNoVerdict)
{
    OnTheRookDefence(false, [](TChessProblem& problem, TChessboard& node) {
        EXPECT_EQ(SearchDefenceNode(problem, node).m_verdict, TNodeDefenceVerdict::Refuted);
    });
    OnTheRookDefence(true, [](TChessProblem& problem, TChessboard& node) {
        EXPECT_NE(SearchDefenceNode(problem, node).m_verdict, TNodeDefenceVerdict::Mated)
            << "a defended position searched as mated";
    });
    OnTheRookDefence(true, [](TChessProblem& problem, TChessboard& node) {
        const TBestDefence d = FindBestDefenceOfNode(problem, node, true, nullptr);
        EXPECT_TRUE(d.m_bStopped) << "a defended position reported as mated";
    });
}

// A Black-to-move node with no line above it has nothing to relax its
// heuristics through: the relaxation step leaves its mask as it was.  The
// search drops the heuristics there and settles the node without them (the
// rook move that Black survives); a loop that waited for the mask to empty
// would search for ever, and is stopped here after a minute.  The rook's
// position as a mate in two keeps the search itself short.
TEST(DefenceVerdictFaults, ANodeWithoutALineAboveItStillEndsItsRelaxation)
{
    TRookDefence rook(2);
    TChessProblem& problem = rook.problem;
    TChessboard* after = rook.After();
    ASSERT_NE(after, nullptr);
    TChessboard* const pLine = after->m_pParent;
    after->m_pParent = nullptr;
    after->m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
    std::future<TNodeDefenceSearch> search =
        std::async(std::launch::async, [&] { return SearchDefenceNode(problem, *after); });
    const bool bEnded = search.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!bEnded)
        problem.m_nCommand.store(CMD_STOP);
    const TNodeDefenceSearch whole = search.get();
    problem.m_nCommand.store(CMD_RUN);
    after->m_pParent = pLine;
    ASSERT_TRUE(bEnded) << "the relaxation never ended";
    EXPECT_EQ(whole.m_verdict, TNodeDefenceVerdict::Refuted);
    EXPECT_FALSE(whole.m_Refutations.empty());
}
