#include <gtest/gtest.h>

#include <algorithm>

#include "ShortTestSupport.h"
#include "support/TestMoves.h"
#include "board/ChessException.h"
#include "board/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/RootMoveTests.h"
#include "search/RootSolve.h"
#include "search/SearchProblem.h"
#include "search/SearchRoot.h"

using namespace test_support;

namespace {

// A problem that counts what the root solve reports and can stop the solve
// from its solution sink.
class TRecordingProblem : public TSearchProblem {
public:
    std::vector<TMove> m_Reported;
    size_t m_nStopAfter = 0; // 0: never

    void OnSolutionFound(const TMove& move, const TChessboard&) override
    {
        m_Reported.push_back(move);
        if (m_nStopAfter && m_Reported.size() >= m_nStopAfter)
            Cancel();
    }
};

struct TRootSolveRun {
    TRecordingProblem problem;
    TSearchRoot position;
    TMoveVector solutions{true};

    TRootSolveRun(const std::string& fen, int nMoves, uint8_t byMode = MODE_ALL_SOLUTIONS)
        : position(fen, 2 * nMoves - 1)
    {
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_byMode = byMode;
        problem.m_wPlies = static_cast<uint16_t>(2 * nMoves - 1);
        position.Root().m_pProblem = &problem;
    }
    TSearchResult Solve(bool bPrepareOnly = false)
    {
        TChessboard& root = position.Root();
        return SolvePosition<false>(root, root.m_shPliesLeft, &solutions, false, false, true, bPrepareOnly, false, 1);
    }
    std::vector<std::string> Keys() const { return short_test::KeyTexts(solutions.m_Moves); }
};

const TCorpusEntry& FirstWithKeys(const std::vector<TCorpusEntry>& corpus, int nMoves, size_t nKeys)
{
    for (const auto& e : corpus)
        if (e.m_nMoves == nMoves && e.m_keys.size() >= nKeys)
            return e;
    throw std::runtime_error("no corpus position with enough keys");
}

} // namespace

// Every corpus position: the root solve proves exactly the keys the
// exhaustive solver lists, on one thread and with levels and the scheduler
// configured for fifteen workers.
TEST(RootSolve, CorpusKeysSingleAndManyThreads)
{
    const auto corpus = short_test::LoadCorpus();
    ASSERT_GT(corpus.size(), 100u);
    for (const auto& e : corpus) {
        TRootSolveRun single(e.m_fen, e.m_nMoves);
        EXPECT_EQ(single.Solve(), SR_MATE) << e.m_fen;
        EXPECT_EQ(single.Keys(), e.m_keys) << e.m_fen;
        EXPECT_EQ(single.problem.m_Reported.size(), e.m_keys.size()) << e.m_fen;

        TRootSolveRun many(e.m_fen, e.m_nMoves);
        many.problem.m_byThreads = 15;
        many.problem.m_byLevels = 2;
        many.problem.m_bySchedulerLevels = 6;
        EXPECT_EQ(many.Solve(), SR_MATE) << e.m_fen;
        EXPECT_EQ(many.Keys(), single.Keys()) << e.m_fen;
    }
}

// One move shorter there is no mate, and nothing is reported.
TEST(RootSolve, NoMateOneMoveShorter)
{
    int nChecked = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 2 || e.m_nMoves > 3)
            continue;
        TRootSolveRun run(e.m_fen, e.m_nMoves - 1);
        EXPECT_EQ(run.Solve(), SR_NO_MATE) << e.m_fen;
        EXPECT_TRUE(run.solutions.Empty()) << e.m_fen;
        ++nChecked;
    }
    EXPECT_GT(nChecked, 20);
}

// The first-solution mode ends at the first key; StopOnDual at the second.
TEST(RootSolve, FirstSolutionAndStopOnDual)
{
    const auto corpus = short_test::LoadCorpus();
    const TCorpusEntry& e = FirstWithKeys(corpus, 2, 3);
    TRootSolveRun first(e.m_fen, e.m_nMoves, MODE_FIRST_SOLUTION);
    EXPECT_EQ(first.Solve(), SR_MATE);
    EXPECT_EQ(first.solutions.Size(), 1u);
    EXPECT_TRUE(std::count(e.m_keys.begin(), e.m_keys.end(), first.Keys()[0]));

    TRootSolveRun dual(e.m_fen, e.m_nMoves);
    dual.problem.m_nOptions = OPT_STOPONDUAL;
    EXPECT_EQ(dual.Solve(), SR_MATE);
    EXPECT_EQ(dual.solutions.Size(), 2u);
}

// A stop between first moves ends the solve with what it found so far.
TEST(RootSolveControl, StopEndsTheFirstMoveLoop)
{
    const auto corpus = short_test::LoadCorpus();
    const TCorpusEntry& e = FirstWithKeys(corpus, 2, 3);
    TRootSolveRun run(e.m_fen, e.m_nMoves);
    run.problem.m_nStopAfter = 1;
    EXPECT_EQ(run.Solve(), SR_MATE);
    EXPECT_EQ(run.solutions.Size(), 1u);
}

// Early answers before any search: required heuristics missing, preparation only.
TEST(RootSolve, EarlyAnswers)
{
    const auto corpus = short_test::LoadCorpus();
    const TCorpusEntry& e = FirstWithKeys(corpus, 3, 1);
    TRootSolveRun required(e.m_fen, e.m_nMoves);
    required.problem.m_nRequiredHeuristics = SH_KEEPKINGONTHEEDGE;
    EXPECT_EQ(required.Solve(), SR_REQUIRED_HEURISTICS_MISSING);
    EXPECT_TRUE(required.solutions.Empty());

    TRootSolveRun prepare(e.m_fen, e.m_nMoves);
    EXPECT_EQ(prepare.Solve(true), SR_PREPARED_ONLY);
    EXPECT_TRUE(prepare.solutions.Empty());

    TRootSolveRun tooLong(e.m_fen, e.m_nMoves);
    TChessboard& root = tooLong.position.Root();
    EXPECT_THROW(SolvePosition<false>(root, 600, nullptr, false, false, true, false, false, 1), ChessException);
}

// The jump at the root: manners and kinds as the window sends them.
TEST(RootSolveControl, JumpReordersAndSkips)
{
    struct TCase {
        uint8_t manner, kind;
        int k;
        const char* order; // moves after the jump, by letter
        int next;
    };
    const TCase cases[] = {
        {0, 1, 2, "abcde", 2}, // abandon b, go on with c
        {1, 1, 2, "acbde", 1}, // b and c swap: c is tried first
        {2, 1, 2, "acdeb", 1}, // b goes to the end
        {0, 3, 2, "abcde", 4}, // skip two moves
        {0, 9, 2, "abcde", 4}, // at most the last
        {0, 0, 1, "abcde", 3}, // the jump's own move (d)
        {1, 1, 0, "abcde", 0}, // nothing in progress
    };
    for (const TCase& c : cases) {
        TSolvingControl control;
        TMove moves[5];
        int8_t status[5];
        for (int i = 0; i < 5; ++i) {
            moves[i] = MakeMove(static_cast<uint8_t>(8 + i), static_cast<uint8_t>(16 + i));
            status[i] = static_cast<int8_t>(-1 - i % 2);
        }
        control.m_byJumpManner = c.manner;
        control.m_byJumpCount = c.kind;
        control.m_JumpMove = moves[3];
        ASSERT_TRUE(control.SetCommand(CMD_JUMP, ALL_WORKERS));
        const int next = ApplyRootJump(control, moves, status, 5, c.k);
        std::string order;
        for (const TMove& m : moves)
            order += static_cast<char>('a' + m.m_from - 8);
        EXPECT_EQ(order, c.order) << int(c.manner) << int(c.kind);
        EXPECT_EQ(next, c.next) << int(c.manner) << int(c.kind);
        EXPECT_EQ(control.m_nCommand.load(), CMD_RUN);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(status[i], static_cast<int8_t>(-1 - (moves[i].m_from - 8) % 2));
    }
}

// The quick pass: a first move that stalemates fails, one that mates is a
// solution, and one after which every reply is mated in one is a solution.
TEST(RootSolve, QuickTestOfFirstMoves)
{
    struct TCase {
        const char* move;
        int8_t expected;
    };
    const TCase cases[] = {{"b1b6", 0}, {"b1b7", 1}, {"b1b2", 1}};
    for (const TCase& c : cases) {
        TRootSolveRun run("k7/2K5/8/8/8/8/8/1Q6 w - -", 2);
        TChessboard& root = run.position.Root();
        TChessboard& child = CopyToChildSlot(root);
        TMove move = MoveOf(c.move);
        ASSERT_TRUE(child.MakeWhiteMove(move)) << c.move;
        EXPECT_EQ(QuickTestFirstMove(child), c.expected) << c.move;
    }
}

// Under heuristics the passes relax them step by step and the last pass
// searches without them: the keys are still exactly the corpus keys.
TEST(RootSolve, HeuristicsRelaxedToTheCorpusKeys)
{
    const auto corpus = short_test::LoadCorpus();
    for (const auto& e : corpus) {
        if (e.m_nMoves < 3)
            continue;
        TRootSolveRun run(e.m_fen, e.m_nMoves);
        TChessboard& root = run.position.Root();
        root.m_specialHeuristics = SH_KEEPKINGONTHEEDGE | SH_SWEEPINGWHITEROOK | SH_DONTLEAVEMAINDIAGONAL;
        root.m_heurParams = root.ComputeHeurParams();
        EXPECT_EQ(run.Solve(), SR_MATE) << e.m_fen;
        EXPECT_EQ(run.Keys(), e.m_keys) << e.m_fen;
        EXPECT_LE(root.m_passState, 2);
    }
}
