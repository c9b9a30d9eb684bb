#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "search/ShortTestSupport.h"
#include "board/node/ChessException.h"
#include "board/node/SpecialHeuristics.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/selection/KeyWhiteFigure.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/main/RootMoveTests.h"
#include "search/main/RootSolve.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/RegisterProbes.h"
#include "search/runtime/SearchRoot.h"
#include "settings/Options.h"
#include "support/ScopedOptions.h"
#include "support/TestMoves.h"
#include "board/nodetests/MaterialDrawTests.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

// A problem that counts what the root solve reports and can stop the solve
// from its solution sink.
class TRecordingProblem : public TSearchProblem {
public:
    std::vector<TMove> m_Reported;
    size_t m_nStopAfter = 0; // 0: never

    void OnSolutionFound(const TMove& move, const TChessboard&, TKeyAnnouncement) override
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
        return SolvePosition<false>(root, root.m_shPliesLeft, &solutions, {.m_bPrepareOnly = bPrepareOnly});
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

namespace {

// The mask bits of every position-test block and the three-moves block.
uint32_t EveryPositionTestBlock()
{
    uint32_t blocks = SH_3MOVESTOMATE;
    for (int i = 0; i < POSITION_TEST_BLOCKS; ++i)
        blocks |= g_PositionTestBlocks[i].m_nMask;
    return blocks;
}

} // namespace

// The root starts with the heuristic of every position-test block, and the
// key white figure located where there is one: whatever the blocks cut in
// the heuristic passes, the final pass proves every key and reports nothing
// else.
TEST(RootSolve, CorpusKeysWithEveryPositionTestBlockOn)
{
    const uint32_t blocks = EveryPositionTestBlock();
    for (const auto& e : short_test::LoadCorpus()) {
        TRootSolveRun run(e.m_fen, e.m_nMoves);
        TChessboard& root = run.position.Root();
        root.m_specialHeuristics = blocks;
        FindKeyWhiteFigure(root);
        root.m_heurParams = ComputeHeurParams(root);
        EXPECT_EQ(run.Solve(), SR_MATE) << e.m_fen;
        EXPECT_EQ(run.Keys(), e.m_keys) << e.m_fen;
        EXPECT_EQ(run.problem.m_Reported.size(), e.m_keys.size()) << e.m_fen;
    }
}

// The same with every black officer of the root listed as a guarded figure
// and the block in its relaxed form, where each figure's move is judged by
// its probes: still every key proved and nothing else.
TEST(RootSolveLong, CorpusKeysWithTheRelaxedGuardedFigureForm)
{
    const uint32_t blocks = EveryPositionTestBlock();
    for (const auto& e : short_test::LoadCorpus()) {
        TRootSolveRun run(e.m_fen, e.m_nMoves);
        TChessboard& root = run.position.Root();
        TSolveState& st = SolveStateOf(root);
        uint8_t n = 0;
        for (int s = 0; s < 64 && n < 8; ++s)
            if (IsBlackOfficer(root.m_squares[s])) {
                root.m_dontLetFigureUnblockSquares[n] = static_cast<uint8_t>(s);
                st.m_guardedFigures.m_rootSquares[n++] = static_cast<uint8_t>(s);
            }
        st.m_guardedFigures.m_nCount = n;
        st.m_bGuardedFiguresEff = 1;
        root.m_specialHeuristics = blocks;
        root.m_heurParams = ComputeHeurParams(root);
        EXPECT_EQ(run.Solve(), SR_MATE) << e.m_fen;
        EXPECT_EQ(run.Keys(), e.m_keys) << e.m_fen;
        EXPECT_EQ(run.problem.m_Reported.size(), e.m_keys.size()) << e.m_fen;
    }
}

// Mates in five where the root locates a key white figure, so the key-figure
// block and the key-line piece are live below the root: every block on
// still proves exactly the keys the exhaustive solver lists.
TEST(RootSolveLong, KeyFigurePositionsWithEveryPositionTestBlockOn)
{
    struct Case {
        const char* fen;
        std::vector<std::string> keys;
    } cases[] = {
        {"8/8/3Q2p1/bBP1K1P1/4PB2/pPpNp1P1/R1nkp2R/1n1b4 w - -", {"e5d5"}},
        {"6b1/4Kpk1/5r2/8/3B2P1/7R/8/8 w - -", {"h3h6"}},
        {"3b2K1/2p1k1N1/2Br1p2/1P3p2/1B3pP1/4P3/6P1/N7 w - -", {"a1b3", "a1c2", "e3e4"}},
        {"7Q/3pK3/1p1BB3/1P4p1/1P4p1/4P1P1/4P1pp/R5bk w - -", {"a1a8"}},
        {"8/8/n7/8/7p/2p1QKpN/2rpn1P1/2qb1kbR w - -", {"e3d3"}},
        {"k1N5/1r6/N1K5/8/8/6p1/2P3B1/8 w - -", {"c6d5"}},
    };
    const uint32_t blocks = EveryPositionTestBlock();
    for (const Case& c : cases) {
        TRootSolveRun run(c.fen, 5);
        TChessboard& root = run.position.Root();
        root.m_specialHeuristics = blocks;
        ASSERT_EQ(FindKeyWhiteFigure(root), 1) << c.fen;
        root.m_heurParams = ComputeHeurParams(root);
        EXPECT_EQ(run.Solve(), SR_MATE) << c.fen;
        EXPECT_EQ(run.Keys(), c.keys) << c.fen;
        EXPECT_EQ(run.problem.m_Reported.size(), c.keys.size()) << c.fen;
    }
}

// A check White can meet only with its king ends a node on a guess in the
// pass with heuristics: the guess leaves the key doubtful for the exact pass
// instead of refuting it.  Here Black's knight checks after the key 1.Ka2.
TEST(RootSolveLong, AHeuristicGuessNeverRefutesTheKey)
{
    TRootSolveRun run("8/p5p1/p2p1nBk/p2P1P2/4nP1B/p7/7N/K7 w - -", 8);
    EXPECT_EQ(run.Solve(), SR_MATE);
    EXPECT_EQ(run.Keys(), std::vector<std::string>{"a1a2"});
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

// The castling rights of the position the solve starts from hold through the
// solve: with the black rooks and king at home, Qc3 mates in four only while
// Black may not castle.
TEST(RootSolve, CastlingRightsOfTheStartPositionHold)
{
    const std::string placement = "r3k2r/p2p4/p1pP2p1/5pN1/5p2/1Q3p2/PP4b1/KB6 w ";
    TRootSolveRun forbidden(placement + "- - 0 1", 4);
    EXPECT_EQ(forbidden.Solve(), SR_MATE);
    EXPECT_EQ(forbidden.Keys(), std::vector<std::string>{"b3c3"});
    TRootSolveRun allowed(placement + "kq - 0 1", 4);
    EXPECT_EQ(allowed.Solve(), SR_NO_MATE) << "castling refutes every first move";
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

namespace {

// A problem whose per-first-move map holds the given moves (by text), or a
// pass entry.
class TMappedFirstMovesProblem : public TRecordingProblem {
public:
    std::vector<std::string> m_mapped;
    bool m_bPassEntry = false;

    bool HasMoveEntry(const TMove& move) const override
    {
        const std::string text = short_test::KeyTexts({move})[0];
        return std::find(m_mapped.begin(), m_mapped.end(), text) != m_mapped.end();
    }
    bool HasPassMoveEntry() const override { return m_bPassEntry; }
};

} // namespace

// Under the zugzwang switch the heuristics pass searches the first moves the
// problem's per-first-move map singles out (every move when it holds a
// pass).  A later depth of a series skips the final pass here, so a key left
// out of that pass would be reported as no solution.  Otherwise the final
// pass proves the others, also when a key stopped the relaxation before it:
// that pass drops the heuristics at once, for it is the exhaustive one.
TEST(RootSolve, ZugzwangPassSearchesTheMappedFirstMoves)
{
    const TClearRegisterOnStart clearing;
    const auto corpus = short_test::LoadCorpus();
    const TCorpusEntry& e = FirstWithKeys(corpus, 2, 2);
    struct TCase {
        std::vector<std::string> mapped;
        bool bPassEntry;
        std::vector<std::string> keys;
        bool bLaterDepth = true;
        bool bRelaxationStopped = false;
    };
    const TCase cases[] = {
        {{e.m_keys[1]}, false, {e.m_keys[1]}},
        {{}, true, e.m_keys},
        {{}, false, {}},
        {{e.m_keys[1]}, false, e.m_keys, false, true},
    };
    for (const TCase& c : cases) {
        TMappedFirstMovesProblem problem;
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_byMode = MODE_ALL_SOLUTIONS;
        problem.m_wPlies = 3;
        problem.m_mapped = c.mapped;
        problem.m_bPassEntry = c.bPassEntry;
        problem.m_bRelaxationStopped.store(c.bRelaxationStopped ? 1 : 0);
        TSearchRoot position(e.m_fen, 3);
        TChessboard& root = position.Root();
        root.m_pProblem = &problem;
        root.m_specialHeuristics = SH_ZUGZWANG;
        root.m_heurParams = ComputeHeurParams(root);
        TMoveVector solutions{true};
        const TSearchResult result = SolvePosition<false>(root, 3, &solutions, {.m_bLaterDepth = c.bLaterDepth});
        EXPECT_EQ(result, c.keys.empty() ? SR_NO_MATE : SR_MATE) << e.m_fen;
        EXPECT_EQ(short_test::KeyTexts(solutions.m_Moves), c.keys) << e.m_fen;
    }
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
    EXPECT_THROW(SolvePosition<false>(root, 600, nullptr, {}), ChessException);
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
            moves[i] = PackMove(static_cast<uint8_t>(8 + i), static_cast<uint8_t>(16 + i));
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

// A stop posted between the root's sight of a jump and the jump itself
// stands: the jump is not made and the order of the moves stays.
TEST(RootSolveControl, AStopAfterTheJumpWasSeenIsNotOverwritten)
{
    TSolvingControl control;
    TMove moves[3];
    int8_t status[3] = {-1, -1, -1};
    for (int i = 0; i < 3; ++i)
        moves[i] = PackMove(static_cast<uint8_t>(8 + i), static_cast<uint8_t>(16 + i));
    control.m_byJumpManner = 2;
    control.m_byJumpCount = 1;
    ASSERT_TRUE(control.SetCommand(CMD_JUMP, ALL_WORKERS));
    ASSERT_EQ(control.m_nCommand.load(), CMD_JUMP); // what the root saw
    control.Cancel();
    EXPECT_EQ(ApplyRootJump(control, moves, status, 3, 1), 1);
    EXPECT_EQ(control.m_nCommand.load(), CMD_STOP);
    EXPECT_EQ(moves[0].m_from, 8);
    EXPECT_EQ(moves[1].m_from, 9);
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

// Black, not in check, has only the pawn's promotions, and the block-pawns
// level refuses pawn moves at this ply: no reply is made, which is no mate.
// The quick test fails the move and the root's Black-node probe proves
// nothing; with the level elsewhere every promotion is mated at once.
TEST(RootSolve, RepliesAllRefusedAreNoMate)
{
    struct TCase {
        const char* fen;
        const char* move;
        bool bCheck;
        bool bBlocked;
        int8_t expected;
    };
    const TCase cases[] = {
        {"k7/P7/1K6/8/8/8/7p/3R4 w - -", "d1d2", false, true, 0},
        {"k7/P7/1K6/8/8/8/7p/3R4 w - -", "d1d2", false, false, 1},
        // In check, the only reply the pawn's interposition f7-f6, barred at
        // this ply: Black has a legal move, so the check is no mate.
        {"4NN2/5p2/7k/5K2/8/8/4B3/R7 w - -", "a1a6", true, true, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + (c.bBlocked ? " blocked" : ""));
        TRootSolveRun run(c.fen, 3);
        TChessboard& child = CopyToChildSlot(run.position.Root());
        TMove move = MoveOf(c.move);
        ASSERT_TRUE(child.MakeWhiteMove(move));
        ASSERT_EQ(child.m_blackKingChecker != NO_CHECK, c.bCheck);
        child.m_specialHeuristics |= SH_USEBLOCKBLACKPAWNSLEVEL;
        child.m_heurParams = ComputeHeurParams(child);
        child.m_pContext->Fields().m_nBlockPawnsPly = c.bBlocked ? child.m_shPliesLeft : uint16_t{0xFFFF};
        EXPECT_EQ(QuickTestFirstMove(child), c.expected);
        EXPECT_EQ(ProbeRegistersAtBlackNode(child, 0), c.expected);
        child.m_pContext->Fields().m_nBlockPawnsPly = 0xFFFF;
    }
}

// The pre-tests at the root: the main search's cut-offs, with the diagonal
// test under the state's diagonal switch in every pass, the sweeping rook
// only in the pass with heuristics, and the sea snake's move set.
TEST(RootMoveTests, PreTestsOfFirstMoves)
{
    struct TCase {
        const char* fen;
        const char* move;
        uint32_t mask;
        uint8_t pass;
        uint8_t diagonalTest;
        int32_t expected;
        uint32_t clearedInChild; // switches the child must have lost
    };
    const char* const bishop = "7k/8/8/8/8/2B5/8/K7 w - - 0 1";
    const char* const rook = "b6k/8/8/8/3n4/8/8/K2R4 w - - 0 1";
    const uint32_t diagonal = SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL;
    const TCase cases[] = {
        {bishop, "c3d2", diagonal, 0, 1, SH_DONTLEAVEMAINDIAGONAL, 0},
        {bishop, "c3d2", diagonal, 1, 1, SH_DONTLEAVEMAINDIAGONAL, 0},
        {bishop, "c3d2", diagonal, 2, 1, SH_DONTLEAVEMAINDIAGONAL, 0},
        {bishop, "c3d2", diagonal, 1, 0, 0, 0},
        {bishop, "c3e5", diagonal, 1, 1, 0, 0},
        {rook, "d1d4", SH_SWEEPINGWHITEROOK, 1, 1, 0, SH_SWEEPINGWHITEROOK},
        {rook, "d1d4", SH_SWEEPINGWHITEROOK, 2, 1, 0, 0},
    };
    for (const TCase& c : cases) {
        TRootSolveRun run(c.fen, 6);
        TChessboard& root = run.position.Root();
        root.m_specialHeuristics = c.mask;
        root.m_heurParams = ComputeHeurParams(root);
        root.m_passState = c.pass;
        TSolveState& state = SolveStateOf(root);
        state.m_bDiagonalTest = c.diagonalTest;
        state.m_bKingOnEdgePreTry = 0; // the search's own gate of the diagonal test
        TChessboard* child = PlayMove(root, c.move);
        ASSERT_TRUE(child) << c.move;
        EXPECT_EQ(RejectFirstMoveByHeuristics(*child, root), c.expected) << c.move << " pass " << int(c.pass);
        const uint32_t lost = c.mask & ~child->m_specialHeuristics;
        EXPECT_EQ(lost, c.clearedInChild) << c.move << " pass " << int(c.pass);
    }

    // The sea snake: the key-figure and forced-mate switches go, with the
    // parameter word of the mask that is left (the register keys read both),
    // and a move outside the problem's restricted set waits (an empty set
    // admits all).
    for (const char* restricted : {"", "c3e5", "c3d2"}) {
        TRootSolveRun run(bishop, 6);
        if (*restricted)
            run.problem.m_setRestrictedMoves.insert(MoveOf(restricted));
        TChessboard& root = run.position.Root();
        root.m_specialHeuristics = SH_SEASNAKE | SH_FINDFORCEDMATE | SH_KEYWHITEFIGURE;
        root.m_passState = PASS_HEURISTICS;
        root.m_heurParams = ComputeHeurParams(root);
        TChessboard* child = PlayMove(root, "c3d2");
        ASSERT_TRUE(child);
        TChessboard expected = *child;
        expected.m_specialHeuristics = SH_SEASNAKE;
        const uint32_t expectedParams = ComputeHeurParams(expected);
        ASSERT_NE(child->m_heurParams, expectedParams) << "the fixture must show the word change";
        const bool bOutside = std::string(restricted) == "c3e5";
        EXPECT_EQ(RejectFirstMoveByHeuristics(*child, root), bOutside ? FIRST_MOVE_OUTSIDE_MOVE_SET : 0) << restricted;
        EXPECT_EQ(child->m_specialHeuristics, uint32_t{SH_SEASNAKE});
        EXPECT_EQ(child->m_heurParams, expectedParams) << restricted;
    }
}

// One-colour play is never set up at a root outside precalculation mode, nor
// where its conditions fail; the position stays as it was.
TEST(RootMoveTests, OneColourBishopReductionConditions)
{
    // White's bishop on light squares, Black's on dark ones.
    const char* const fen = "4k3/8/3b4/8/8/8/8/3BK3 w - - 0 1";
    struct TCase {
        uint32_t mask;
        int plies;
        bool bPrecalc;
    };
    const TCase cases[] = {{SH_ONECOLORPLAYPOSSIBLE, 25, false}, {0, 25, true}, {SH_ONECOLORPLAYPOSSIBLE, 11, true},
                           {SH_ONECOLORPLAYPOSSIBLE, 25, true}};
    for (const TCase& c : cases) {
        TRootSolveRun run(fen, (c.plies + 1) / 2);
        run.problem.m_bPrecalcMode.store(c.bPrecalc);
        TChessboard& root = run.position.Root();
        root.m_specialHeuristics = c.mask;
        RecomputeTrackedWhitePieceSquares(root);
        const TChessboard before = root;
        // The last case meets every condition of the position; whether the
        // bishop goes then rests on the black king's safety on its square.
        const bool bApplied = ApplyOneColourBishopReduction(root);
        if (!bApplied) {
            EXPECT_EQ(std::memcmp(root.m_squares, before.m_squares, 64), 0);
            EXPECT_EQ(root.OneColorPlayMode(), 0);
        } else {
            EXPECT_EQ(root.m_squares[43], EMPTY);
            EXPECT_EQ(root.m_nBlackBishops, 0);
            EXPECT_EQ(root.OneColorPlayMode(), 2); // Black passes on the dark squares
        }
        EXPECT_TRUE((c.bPrecalc && c.mask && c.plies > 12) || !bApplied);
    }
}

// A capture onto the square Black's last move went to, after which Black is
// mated; none with the man elsewhere, with too many men or one ply left.
TEST(RootMoveTests, WinByCaptureOnLastSquare)
{
    struct TCase {
        const char* fen;
        const char* lastTo;
        int plies;
        bool expected;
    };
    const TCase cases[] = {
        {"3r2k1/5ppp/8/8/8/8/8/K2R4 w - - 0 1", "d8", 3, true},
        {"3r2k1/5ppp/8/8/8/8/8/K2R4 w - - 0 1", "g8", 3, false},
        {"3r2k1/5ppp/8/8/8/8/8/K2R4 w - - 0 1", "d8", 1, false},
        {"3r2k1/5ppp/8/8/8/8/P7/K2R4 w - - 0 1", "d8", 3, false},
        {"3r2k1/5p1p/6p1/8/8/8/8/K2R4 w - - 0 1", "d8", 3, false},
    };
    for (const TCase& c : cases) {
        TRootSolveRun run(c.fen, (c.plies + 1) / 2);
        TChessboard& root = run.position.Root();
        root.m_lastMove.m_to = static_cast<uint8_t>((c.lastTo[0] - 'a') + 8 * (c.lastTo[1] - '1'));
        EXPECT_EQ(CanWhiteWinByCaptureOnLastSquare(root), c.expected) << c.fen << " " << c.lastTo << " " << c.plies;
    }
}

namespace {

// Under heuristics the passes relax them step by step and the last pass
// searches without them: the keys are still exactly the corpus keys.
void ExpectCorpusKeysUnderRelaxedHeuristics(bool bStopRelax)
{
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves < 3)
            continue;
        TRootSolveRun run(e.m_fen, e.m_nMoves);
        run.problem.m_bStopRelaxHeuristicsOnFirstSolution = bStopRelax ? 1 : 0;
        TChessboard& root = run.position.Root();
        root.m_specialHeuristics = SH_KEEPKINGONTHEEDGE | SH_SWEEPINGWHITEROOK | SH_DONTLEAVEMAINDIAGONAL;
        root.m_heurParams = ComputeHeurParams(root);
        EXPECT_EQ(run.Solve(), SR_MATE) << e.m_fen;
        EXPECT_EQ(run.Keys(), e.m_keys) << e.m_fen;
        EXPECT_LE(root.m_passState, 2);
    }
}

} // namespace

TEST(RootSolve, HeuristicsRelaxedToTheCorpusKeys)
{
    ExpectCorpusKeysUnderRelaxedHeuristics(false);
}

// The same when the first key stops the relaxation.
TEST(RootSolveLong, HeuristicsRelaxedToTheCorpusKeysUntilTheFirstKey)
{
    ExpectCorpusKeysUnderRelaxedHeuristics(true);
}

// STOPRELAXHEURISTICSONFIRSTSOLUTION on one thread: once a key is proved
// under the heuristics, the open first moves go straight to the pass
// without them instead of down the relaxation ladder.  The passes change,
// the keys do not.
TEST(RootSolve, AKeyThatStopsTheRelaxationSendsTheOpenMovesToTheFinalPass)
{
    struct TRun {
        std::vector<std::string> keys;
        uint64_t nTried = 0; // first-move searches of all passes
        bool bStopped = false;
    };
    // The key Nd1-c3 is proved under the edge and guarded-figure switches
    // while other first moves stay open.
    const auto solve = [](bool bStopRelax) {
        TRootSolveRun run("3r4/2R1P2N/p3Bp2/K2PkP2/1P5P/2p1P3/pBp1R3/Q2N4 w - - 0 1", 4);
        run.problem.m_bStopRelaxHeuristicsOnFirstSolution = bStopRelax ? 1 : 0;
        TChessboard& root = run.position.Root();
        root.m_specialHeuristics = SH_KEEPKINGONTHEEDGE | SH_DONTLETFIGUREUNBLOCK;
        root.m_heurParams = ComputeHeurParams(root);
        EXPECT_EQ(run.Solve(), SR_MATE);
        return TRun{run.Keys(), run.problem.m_nFirstMovesTried.load(), run.problem.m_bRelaxationStopped.load() != 0};
    };
    // Each solve on a thread of its own: a thread keeps the no-mates it
    // proved, so after an earlier solve of this position on the same thread
    // (another test, a repeat) the ladder too would try only as many first
    // moves as the stopped run.
    const auto solveOnNewThread = [&](bool bStopRelax) {
        TRun result;
        std::thread([&] { result = solve(bStopRelax); }).join();
        return result;
    };
    const TRun ladder = solveOnNewThread(false);
    const TRun stopped = solveOnNewThread(true);
    EXPECT_EQ(ladder.keys, std::vector<std::string>{"d1c3"});
    EXPECT_FALSE(ladder.bStopped);
    EXPECT_TRUE(stopped.bStopped);
    EXPECT_EQ(stopped.keys, ladder.keys);
    EXPECT_LT(stopped.nTried, ladder.nTried);
}
